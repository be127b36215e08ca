'use strict';
async function browserTests() {}
module.exports = { browserTests };
