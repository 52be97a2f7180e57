// The page's calls (the Commands and ShellOperations maps of web/src/bridge/commands.ts) against
// the names the real process answers (its dispatcher's table and the shell operations it grants,
// as `test:commands` of --ipc-stdio lists them), both ways: a name on one side only fails.
// The "test:" controls are routes of --ipc-stdio, in neither table.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { AppProcess } from '../e2e/support/app_process.mjs';
import { pageCalls } from '../e2e/support/page_calls.mjs';
import { Profile } from '../e2e/support/profile.mjs';

// Commands the process has that the page never sends, each with the reason.
const PROCESS_ONLY_COMMANDS = {
  ping: 'the liveness check of --ipc-stdio for automation and tests',
  sync_status: 'read by automation and tests; the page shows no sync state',
  is_paused: 'read by automation and tests; the page reads tracking_state',
};

// Shell operations granted to the window that page code never calls itself.
const BRIDGE_ONLY_OPERATIONS = {
  'plugin:event|listen': "sent by the shell's bridge script for the page's listen()",
  'plugin:event|unlisten': "sent by the shell's bridge script when a subscription ends",
};

// The names on one side only, after the named exceptions.
function mismatch(pageNames, processNames, exceptions) {
  const page = new Set(pageNames);
  const process = new Set(processNames);
  return {
    pageOnly: pageNames.filter((name) => !process.has(name)).sort(),
    processOnly: processNames.filter((name) => !page.has(name) && !(name in exceptions)).sort(),
    // An exception for a name the process dropped, or the page now calls, must go too.
    staleExceptions: Object.keys(exceptions).filter((name) => !process.has(name) || page.has(name)).sort(),
  };
}

let profile;
let listed;
before(async () => {
  profile = new Profile();
  // No service listens there: this check needs none.
  const app = await AppProcess.start(profile, 'http://127.0.0.1:9');
  listed = await app.value('test:commands');
  const { code } = await app.close();
  assert.equal(code, 0);
});
after(() => profile?.remove());

test('CommandNames.PageAndDispatcherNameTheSameCommands', () => {
  assert.deepEqual(mismatch(pageCalls().commands, listed.commands, PROCESS_ONLY_COMMANDS), {
    pageOnly: [],
    processOnly: [],
    staleExceptions: [],
  });
});

test('CommandNames.PageCallsOnlyGrantedShellOperationsAndEachGrantIsUsed', () => {
  assert.deepEqual(mismatch(pageCalls().shellOperations, listed.shell_operations, BRIDGE_ONLY_OPERATIONS), {
    pageOnly: [],
    processOnly: [],
    staleExceptions: [],
  });
});
