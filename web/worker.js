// The engine's own thread, so that a long run leaves the page responsive.
// Loaded after the engine and runner.js; loads the WebAssembly once. For a
// request { id, source, flags } it posts, as each is ready, { id, report }
// (runReport's result), one { id, block: { flag, status, bytes } } per flag,
// then { id, done: true }; or { id, error }. A request with report: false
// posts no report and runs the flags on its source, or, when it has none, on
// the source of the request before (the live closure asks that way). The page
// ends a run by ending the worker and starting a fresh one.
'use strict';

let engineReady = null;

onmessage = async (event) => {
  const { id, source, flags, report: withReport = true } = event.data;
  try {
    if (engineReady === null) engineReady = createFdkeeper();
    const engine = await engineReady;
    let status = 0;
    if (withReport) {
      const report = runReport(engine, source);
      status = report.status;
      postMessage({ id, report }, [report.report, report.warnings, report.message]
        .filter(Boolean).map((bytes) => bytes.buffer));
    } else if (source) {
      writeSource(engine, source);
    }
    if (status === 0) {
      for (const flag of flags) {
        const { status: blockStatus, bytes } = runBlock(engine, flag);
        postMessage({ id, block: { flag, status: blockStatus, bytes } }, [bytes.buffer]);
      }
    }
    postMessage({ id, done: true });
  } catch (error) {
    // An engine that aborted is not used again: the next run loads afresh.
    engineReady = null;
    postMessage({ id, error: String(error) });
  }
};
