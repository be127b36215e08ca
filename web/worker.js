// The engine's own thread, so that a long run leaves the page responsive.
// Loaded after the engine and runner.js; loads the WebAssembly once and
// answers each request { id, source, flags } with runEngine's result.
'use strict';

let engineReady = null;

onmessage = async (event) => {
  const { id, source, flags } = event.data;
  try {
    if (engineReady === null) engineReady = createFdkeeper();
    const result = runEngine(await engineReady, source, flags);
    const buffers = [result.report, result.message, ...(result.blocks || []).map((b) => b.bytes)]
      .filter(Boolean).map((bytes) => bytes.buffer);
    postMessage({ id, result }, buffers);
  } catch (error) {
    // An engine that aborted is not used again: the next run loads afresh.
    engineReady = null;
    postMessage({ id, error: String(error) });
  }
};
