// One run as the page shows it: the engine's report and, for each option
// asked for, the block that option prints. The worker and the Node.js tests
// both use it, so the tests check what the page is given. A run costs one run
// of the tool per option asked for (one when none is), and memory for the
// source, the report and the blocks.
'use strict';

const SOURCE_PATH = '/source';
const REPORT_PATH = '/report';
const PRINTED_PATH = '/printed';

function runOnce(engine, args) {
  const status = engine.ccall('fdkeeperRun', 'number', ['string', 'string'],
                              [args.join('\n'), PRINTED_PATH]);
  return { status, printed: engine.FS.readFile(PRINTED_PATH) };
}

// Runs the engine on the source bytes with each flag alone, so that each
// block is known to be that option's and nothing else's: the report is the
// same for every option, and the tool prints each block whole.
// Returns { status, report, blocks: [{ flag, bytes }] }, or { status, message }
// (the bytes the tool printed) when a run fails.
function runEngine(engine, source, flags) {
  engine.FS.writeFile(SOURCE_PATH, source);
  const runs = flags.length === 0 ? [null] : flags;
  const blocks = [];
  let report = null;
  for (const flag of runs) {
    const args = flag === null ? [] : [flag];
    const { status, printed } = runOnce(engine, [...args, SOURCE_PATH, REPORT_PATH]);
    if (status !== 0) return { status, message: printed };
    if (report === null) report = engine.FS.readFile(REPORT_PATH);
    if (flag !== null) blocks.push({ flag, bytes: printed });
  }
  return { status: 0, report, blocks };
}

if (typeof module === 'object') module.exports = { runEngine };
