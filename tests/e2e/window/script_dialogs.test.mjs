// The page's script dialogs in the real WebKitGTK window: none reaches the screen (WebKit's own box
// would be titled with the page's address); the shell answers each at once, as dismissed, and logs
// it without its message.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { test } from 'node:test';
import { promisify } from 'node:util';
import { Profile } from '../support/profile.mjs';
import { WindowApp } from '../support/window_app.mjs';

const run = promisify(execFile);
const personalDone = { local_only: true, onboarding_completed: true, capture_consent_version: 1, consented: true };

test('WindowScriptDialogs.AreAnsweredAtOnceAndNeverShown', { timeout: 120_000 }, async () => {
  const profile = new Profile();
  let app;
  try {
    profile.writeSettings(personalDone);
    app = await WindowApp.start(profile, 'http://127.0.0.1:9');
    await app.waitFor('.app .nav-item');
    // Unanswered, WebKit's box would hold each call until a person pressed a button.
    const answers = await app.evaluate(
      `return [window.confirm('Delete secret-name?'), window.prompt('Name?', 'x'), window.alert('Done')];`,
      10_000,
    );
    assert.deepEqual(answers, [false, null, null]);
    const shown = await run('xdotool', ['search', '--onlyvisible', '--name', 'JavaScript|app://']).catch(() => ({ stdout: '' }));
    assert.equal(shown.stdout.trim(), '', 'no window shows the page address');
    for (const kind of ['confirm', 'prompt', 'alert']) {
      assert.match(app.stderr, new RegExp(`the page asked a script ${kind} dialog; answered without showing it`));
    }
    assert.doesNotMatch(app.stderr, /secret-name/);
    assert.deepEqual(app.consoleErrors(), [], app.stderr);
  } finally {
    const exit = await app?.close();
    profile.remove();
    if (exit) assert.equal(exit.code, 0, app.stderr);
  }
});
