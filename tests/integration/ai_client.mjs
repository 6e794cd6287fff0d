// An assistant as the AI Connect script drives it: connects through `lumara --mcp` with the
// official MCP TypeScript SDK, reads the open picture, then asks to crop and reports what the
// user answered; then asks for Levels, which the user allows, and reads the layers again after
// the user's Undo. Environment: MCP_DEPS (node_modules), LUMARA_BIN, and the hand-off files
// ASKED and ASKED_LEVELS (made once the crop and the levels are asked for), APPLIED (made once
// the levels answered) and UNDONE (made by the script after Undo).
import { existsSync, writeFileSync } from 'node:fs';
import { connect, fail, text } from './mcp_client.mjs';

const client = await connect();
const { tools } = await client.listTools();
if (tools.length !== 13) fail(`${tools.length} tools, not 13`);

const status = await client.callTool({ name: 'app_status', arguments: {} });
if (status.isError || !text(status).startsWith('1 open; the user is on "fixture.png"'))
  fail(`app_status said ${text(status)}`);
const layers = await client.callTool({ name: 'list_layers', arguments: {} });
if (layers.isError || text(layers) !== '1 layers.') fail(`list_layers said ${text(layers)}`);
console.log(`read: ${text(status)} / ${text(layers)}`);

const asked = client.callTool({ name: 'crop', arguments: { x: 0, y: 0, width: 32, height: 24 } },
  undefined, { timeout: 150000 });
writeFileSync(process.env.ASKED, 'asked');
const crop = await asked;
if (!crop.isError || text(crop) !== 'The user did not allow this.') fail(`crop said ${text(crop)}`);
console.log(`crop: ${text(crop)}`);

// Levels as a layer, which the user allows; then the user's Undo takes it away again.
const waitFor = async (file) => {
  for (let i = 0; i < 300 && !existsSync(file); ++i) await new Promise((r) => setTimeout(r, 100));
  if (!existsSync(file)) fail(`no ${file}`);
};
const levels = client.callTool({ name: 'apply_adjustment', arguments: { kind: 'levels', black: 40 } },
  undefined, { timeout: 150000 });
writeFileSync(process.env.ASKED_LEVELS, 'asked');
const applied = await levels;
if (applied.isError || text(applied) !== 'Applied levels.') fail(`levels said ${text(applied)}`);
const after = await client.callTool({ name: 'list_layers', arguments: {} });
if (text(after) !== '2 layers.' || !JSON.stringify(after.structuredContent ?? after).includes('Levels'))
  fail(`after levels list_layers said ${text(after)}`);
console.log(`levels: ${text(applied)} / ${text(after)}`);
writeFileSync(process.env.APPLIED, 'applied');
await waitFor(process.env.UNDONE);
const undone = await client.callTool({ name: 'list_layers', arguments: {} });
if (text(undone) !== '1 layers.') fail(`after undo list_layers said ${text(undone)}`);
console.log(`undo: ${text(undone)}`);
await client.close();
