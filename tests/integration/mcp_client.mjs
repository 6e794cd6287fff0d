// What the scripts' assistants share: a client of the official MCP TypeScript SDK connected
// through `lumara --mcp` (MCP_DEPS names the SDK's node_modules, LUMARA_BIN the program), a
// call's text and a failure that ends the assistant.
import { createRequire } from 'node:module';
import path from 'node:path';

const require = createRequire(path.join(process.env.MCP_DEPS, 'package.json'));
const { Client } = require('@modelcontextprotocol/sdk/client/index.js');
const { StdioClientTransport } = require('@modelcontextprotocol/sdk/client/stdio.js');

export const fail = (what) => { console.error(`FAIL: ${what}`); process.exit(1); };
export const text = (r) => (r.content ?? []).map((c) => c.text ?? '').join('');
export const connect = async (name = 'script', title = 'Script Assistant') => {
  const transport = new StdioClientTransport({
    command: process.env.LUMARA_BIN, args: ['--mcp'], env: { ...process.env }, stderr: 'inherit',
  });
  const client = new Client({ name, title, version: '1.0.0' }, { capabilities: {} });
  await client.connect(transport);
  return client;
};
