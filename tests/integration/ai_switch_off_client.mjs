// Two assistants while AI Connect is switched off under them, each through its own
// `lumara --mcp` with the official MCP TypeScript SDK: the first asks to crop and waits for the
// user, the second asks for Levels, which waits behind it. Once both are on their way the file
// ASKED is made; the script then switches AI Connect off. The first must hear the user's
// refusal, the second that AI Connect was turned off. Environment: MCP_DEPS (node_modules),
// LUMARA_BIN, ASKED.
import { writeFileSync } from 'node:fs';
import { connect, fail, text } from './mcp_client.mjs';

const first = await connect('first', 'First Assistant');
const second = await connect('second', 'Second Assistant');
const status = await first.callTool({ name: 'app_status', arguments: {} });
if (status.isError) fail(`app_status said ${text(status)}`);

const crop = first.callTool({ name: 'crop', arguments: { x: 2, y: 3, width: 20, height: 10 } },
  undefined, { timeout: 60000 });
// The crop's question is on screen before the second call comes in behind it.
await new Promise((r) => setTimeout(r, 1500));
const levels = second.callTool(
  { name: 'apply_adjustment', arguments: { kind: 'levels', black: 20 } },
  undefined, { timeout: 60000 });
await new Promise((r) => setTimeout(r, 500));
writeFileSync(process.env.ASKED, 'asked');

const [cropped, levelled] = await Promise.all([crop, levels]);
console.log(`crop: ${cropped.isError ? 'error' : 'ok'} ${text(cropped)}`);
console.log(`levels: ${levelled.isError ? 'error' : 'ok'} ${text(levelled)}`);
if (!cropped.isError || text(cropped) !== 'The user did not allow this.')
  fail(`the waiting crop heard: ${text(cropped)}`);
if (!levelled.isError ||
    text(levelled) !== 'AI Connect was turned off in the app. Ask the user to turn it on again.')
  fail(`the queued levels heard: ${text(levelled)}`);
await first.close();
await second.close();
