// An assistant that asks for a JPEG export without a quality (quality null) through
// `lumara --mcp` with the official MCP TypeScript SDK, and reports what the user answered.
// Environment: MCP_DEPS (node_modules), LUMARA_BIN, and ASKED, made once the export is asked for.
import { writeFileSync } from 'node:fs';
import { connect, fail, text } from './mcp_client.mjs';

const client = await connect();
const asked = client.callTool({ name: 'export', arguments: { format: 'jpeg', quality: null } },
  undefined, { timeout: 150000 });
writeFileSync(process.env.ASKED, 'asked');
const answer = await asked;
if (!answer.isError || text(answer) !== 'The user did not allow this.') fail(`export said ${text(answer)}`);
console.log(`export: ${text(answer)}`);
await client.close();
