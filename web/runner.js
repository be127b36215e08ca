// One run as the page shows it, in steps: the report with the warnings
// first, then each option's block from a run of its own. The worker and the
// Node.js tests both use it, so the tests check what the page is given. Each
// step costs one run of the tool, and memory for the source, the report and
// what it prints.
'use strict';

const SOURCE_PATH = '/source';
const REPORT_PATH = '/report';
const PRINTED_PATH = '/printed';
const ARGUMENTS_PATH = '/arguments';
// The page always shows the warnings; they come with the report's run.
const WARNINGS_FLAG = '--warnings';

// The bytes of the arguments, one a line. Each argument is a string of
// bytes, one character per byte (as Buffer's 'latin1' reads them), so that
// a value like --closure=V\xE1ros goes in as the ISO 8859-2 bytes it stands
// for; a character past 255 or a line feed could not, and is refused.
function argumentBytes(args) {
  if (args.some((arg) => arg.includes('\n'))) throw new Error('an argument holds a line feed');
  const text = args.join('\n');
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code > 255) throw new Error(`an argument holds ${text[i]}, which is no byte`);
    bytes[i] = code;
  }
  return bytes;
}

function runOnce(engine, args) {
  engine.FS.writeFile(ARGUMENTS_PATH, argumentBytes(args));
  const status = engine.ccall('fdkeeperRun', 'number', ['string', 'string'],
                              [ARGUMENTS_PATH, PRINTED_PATH]);
  return { status, printed: engine.FS.readFile(PRINTED_PATH) };
}

// Puts the source where the runs read it; each later runBlock reads it too.
function writeSource(engine, source) {
  engine.FS.writeFile(SOURCE_PATH, source);
}

// Writes the source and runs the tool with --warnings alone: returns
// { status: 0, report, warnings }, or { status, message } (the bytes the tool
// printed) when the run fails.
function runReport(engine, source) {
  writeSource(engine, source);
  const { status, printed } = runOnce(engine, [WARNINGS_FLAG, SOURCE_PATH, REPORT_PATH]);
  if (status !== 0) return { status, message: printed };
  return { status, report: engine.FS.readFile(REPORT_PATH), warnings: printed };
}

// Runs the tool on the source last written with one argument alone (a
// flag, or a flag and its value, --closure=A,B), so that the block is known
// to be that option's and nothing else's; returns { status, bytes }.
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

if (typeof module === 'object') {
  module.exports = { runEngine, runReport, runBlock, writeSource, WARNINGS_FLAG };
}
