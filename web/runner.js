// One run as the page shows it, in steps: the report with the warnings
// first, then each option's block from a run of its own. The worker and the
// Node.js tests both use it, so the tests check what the page is given. Each
// step costs one run of the tool, and memory for the source, the report and
// what it prints.
'use strict';

const SOURCE_PATH = '/source';
const REPORT_PATH = '/report';
const PRINTED_PATH = '/printed';
// The page always shows the warnings; they come with the report's run.
const WARNINGS_FLAG = '--warnings';

function runOnce(engine, args) {
  const status = engine.ccall('fdkeeperRun', 'number', ['string', 'string'],
                              [args.join('\n'), PRINTED_PATH]);
  return { status, printed: engine.FS.readFile(PRINTED_PATH) };
}

// Writes the source and runs the tool with --warnings alone: returns
// { status: 0, report, warnings }, or { status, message } (the bytes the tool
// printed) when the run fails.
function runReport(engine, source) {
  engine.FS.writeFile(SOURCE_PATH, source);
  const { status, printed } = runOnce(engine, [WARNINGS_FLAG, SOURCE_PATH, REPORT_PATH]);
  if (status !== 0) return { status, message: printed };
  return { status, report: engine.FS.readFile(REPORT_PATH), warnings: printed };
}

// Runs the tool on the source of the last runReport with one flag alone, so
// that the block is known to be that option's and nothing else's; returns
// { status, bytes }.
function runBlock(engine, flag) {
  const { status, printed } = runOnce(engine, [flag, SOURCE_PATH, REPORT_PATH]);
  return { status, bytes: printed };
}

// Both steps at once: { status, report, warnings, blocks: [{ flag, bytes }] },
// or { status, message } when a run fails.
function runEngine(engine, source, flags) {
  const first = runReport(engine, source);
  if (first.status !== 0) return first;
  const blocks = [];
  for (const flag of flags) {
    const { status, bytes } = runBlock(engine, flag);
    if (status !== 0) return { status, message: bytes };
    blocks.push({ flag, bytes });
  }
  return { ...first, blocks };
}

if (typeof module === 'object') module.exports = { runEngine, runReport, runBlock, WARNINGS_FLAG };
