// The command line's options that the page offers, in the order the tool
// prints their blocks. Each gets a check box and, when it is checked, a block
// of its own after the verdict; the tests go through the same list.
'use strict';

const OPTIONS = [
  { flag: '--cover', label: 'Find a minimum cover, with the steps to it', heading: 'A minimum cover' },
  { flag: '--explain', label: 'Explain each dependency', heading: 'Each dependency, kept or lost' },
  { flag: '--lossless', label: 'Test the join for losslessness', heading: 'Lossless join: the chase' },
  { flag: '--project', label: 'Show the dependencies that hold on each component and the schema',
    heading: 'Dependencies on each component' },
  { flag: '--normal-forms', label: 'Find keys and normal forms', heading: 'Keys and normal forms' },
  { flag: '--repair', label: 'Suggest components to add', heading: 'Components to add' },
];

if (typeof module === 'object') module.exports = { OPTIONS };
