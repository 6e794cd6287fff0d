// Drives `fake_lumara --mcp` with the official MCP TypeScript SDK client, as an assistant
// would, and checks every input schema with ajv. Usage: node mcp_client.mjs serve|silent
// Environment: MCP_DEPS (the folder with node_modules), FAKE_LUMARA (the executable).
import { createRequire } from 'node:module';
import path from 'node:path';

const require = createRequire(path.join(process.env.MCP_DEPS, 'package.json'));
const { Client } = require('@modelcontextprotocol/sdk/client/index.js');
const { StdioClientTransport } = require('@modelcontextprotocol/sdk/client/stdio.js');
const Ajv2020 = require('ajv/dist/2020').default;

const mode = process.argv[2] ?? 'serve';
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };
const same = (a, b, what) => check(JSON.stringify(a) === JSON.stringify(b), `${what}: ${JSON.stringify(a)} != ${JSON.stringify(b)}`);

const transport = new StdioClientTransport({
  command: process.env.FAKE_LUMARA,
  args: ['--mcp'],
  env: { ...process.env },
  stderr: 'pipe',
});
let stderr = '';
transport.stderr?.on('data', (d) => { stderr += d; });

const client = new Client({ name: 'lumara-interop', title: 'Interop Test', version: '1.0.0' }, { capabilities: {} });
await client.connect(transport);

same(client.getServerVersion(), { name: 'orvane-corvel', title: 'Orvane Lumara', version: '1.2.1' }, 'serverInfo');
same(client.getServerCapabilities(), { tools: {} }, 'capabilities');
check((client.getInstructions() ?? '').includes('Orvane Lumara'), 'instructions name the app');

const { tools, nextCursor } = await client.listTools();
same(tools.map((t) => t.name), ['app_status', 'list_layers', 'get_image_size', 'select_layer', 'select_subject',
  'apply_adjustment', 'apply_filter', 'resize_image', 'resize_canvas', 'crop', 'add_text_layer', 'flip_rotate',
  'export'], 'tool order');
check(nextCursor === undefined, 'no next cursor');
for (const [i, t] of tools.entries()) {
  same(t.annotations, { title: t.title, readOnlyHint: i < 4 }, `annotations of ${t.name}`);
  check(typeof t.description === 'string' && t.description.length > 0, `description of ${t.name}`);
}

// Every input schema is a valid draft 2020-12 schema under ajv's strict mode (the number
// formats are ours, so they are declared), and it accepts and refuses what the tool does.
const ajv = new Ajv2020({ strict: true, allowUnionTypes: true });
for (const f of ['double', 'float', 'uint32', 'uint8']) ajv.addFormat(f, true);
const validators = {};
for (const t of tools) {
  try {
    validators[t.name] = ajv.compile(t.inputSchema);
  } catch (e) {
    failures.push(`schema of ${t.name}: ${e.message}`);
  }
}
const samples = [
  ['app_status', {}, true], ['app_status', { x: 1 }, false],
  ['select_layer', { id: 3 }, true], ['select_layer', { id: -1 }, false], ['select_layer', {}, false],
  ['crop', { x: 0, y: 0, width: 10, height: 5 }, true], ['crop', { x: 0, y: 0, width: 10 }, false],
  ['export', { format: 'png', quality: null }, true], ['export', { format: 'jpeg', quality: 300 }, false],
  ['apply_adjustment', { kind: 'curves', points: [[0, 0], [1, 1]] }, true],
  ['apply_adjustment', { kind: 'curves', points: [[0.5]] }, false],
  ['apply_filter', { filter: 'glow', settings: [1, 2] }, true], ['apply_filter', { filter: 'glow', settings: null }, false],
  ['add_text_layer', { text: 'a', x: 1, y: 2, colour: '#000000' }, false],
];
for (const [name, args, valid] of samples) {
  const v = validators[name];
  if (v) check(v(args) === valid, `schema of ${name} on ${JSON.stringify(args)} should be ${valid ? 'valid' : 'invalid'}`);
}

const unknown = await client.callTool({ name: 'App_Status', arguments: {} });
same(unknown, { content: [{ type: 'text', text: 'There is no tool of that name.' }], isError: true }, 'unknown tool');

if (mode === 'serve') {
  const status = await client.callTool({ name: 'app_status' });
  same(status.content, [{ type: 'text', text: 'app_status answered by the test session' }], 'app_status content');
  same(status.structuredContent, { tool: 'app_status', args: {}, client: 'Interop Test', session: 'interop' }, 'app_status data');
  check(status.isError === false, 'app_status is no error');
  const layers = await client.callTool({ name: 'list_layers', arguments: { top: 1 } });
  same(layers.content[1], { type: 'image', data: 'iVBORw0KGgo=', mimeType: 'image/png' }, 'image item');
  const denied = await client.callTool({ name: 'export', arguments: { format: 'png' } });
  same(denied, { content: [{ type: 'text', text: 'The user did not allow this.' }], isError: true }, 'denied export');
  await client.ping();
} else {
  const t0 = Date.now();
  const off = await client.callTool({ name: 'app_status', arguments: {} });
  same(off, { content: [{ type: 'text', text: 'Orvane Lumara is not listening. Ask the user to open Orvane Lumara' }],
    isError: true }, 'not listening');
  check(Date.now() - t0 >= Number(process.env.FAKE_BRIDGE_WAIT_MS ?? 0) - 100, 'waited for the started editor');
}

await client.close();
check(stderr === '', `the bridge wrote to standard error: ${stderr}`);
if (failures.length) {
  for (const f of failures) console.log(`FAIL: ${f}`);
  process.exit(1);
}
console.log('OK');
