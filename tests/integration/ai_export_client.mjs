// An assistant that asks for a JPEG export without a quality (quality null) through
// `lumara --mcp` with the official MCP TypeScript SDK, and reports what the user answered.
// Environment: MCP_DEPS (node_modules), LUMARA_BIN, and ASKED, made once the export is asked for.
import { createRequire } from 'node:module';
import { writeFileSync } from 'node:fs';
import path from 'node:path';

const require = createRequire(path.join(process.env.MCP_DEPS, 'package.json'));
const { Client } = require('@modelcontextprotocol/sdk/client/index.js');
const { StdioClientTransport } = require('@modelcontextprotocol/sdk/client/stdio.js');

const fail = (what) => { console.error(`FAIL: ${what}`); process.exit(1); };
const transport = new StdioClientTransport({
  command: process.env.LUMARA_BIN, args: ['--mcp'], env: { ...process.env }, stderr: 'inherit',
});
const client = new Client({ name: 'script', title: 'Script Assistant', version: '1.0.0' }, { capabilities: {} });
await client.connect(transport);
const text = (r) => (r.content ?? []).map((c) => c.text ?? '').join('');
const asked = client.callTool({ name: 'export', arguments: { format: 'jpeg', quality: null } },
  undefined, { timeout: 150000 });
writeFileSync(process.env.ASKED, 'asked');
const answer = await asked;
if (!answer.isError || text(answer) !== 'The user did not allow this.') fail(`export said ${text(answer)}`);
console.log(`export: ${text(answer)}`);
await client.close();
