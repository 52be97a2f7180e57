// Dialogs hold the keyboard in the real WebKitGTK window, pressed with real keys (xdotool on the
// test's Xvfb): Tab and Shift+Tab go round inside a form dialog, a confirmation and the first-close
// line. WebKitGTK hands Shift+Tab (GTK's ISO_Left_Tab) to the page as key "Unidentified".
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { test } from 'node:test';
import { promisify } from 'node:util';
import { FakeService } from '../support/fake_service.mjs';
import { Profile } from '../support/profile.mjs';
import { WindowApp } from '../support/window_app.mjs';
import { soon } from '../support/window_comes_back.mjs';
import { WorkModel } from '../support/work_model.mjs';

const run = promisify(execFile);
const TEAM = '3c9b1f0e-8a7d-4e6c-9b5a-1d2e3f4a5b73';
const settings = { onboarding_completed: true, capture_consent_version: 1, consented: true };
const session = { business_id: TEAM, workspaces: [{ id: TEAM, name: 'Acme', kind: 'team', role: 'admin' }] };

// In the page: a control's or a modal's name, and the top modal's Tab stops.
const PAGE_HELPERS = `const nameOf = (el) => el.getAttribute('aria-label') || el.labels?.[0]?.textContent.trim() || el.textContent.trim();
  const modalName = (modal) => nameOf(document.getElementById(modal.getAttribute('aria-labelledby')));
  const modals = document.querySelectorAll('[aria-modal="true"]');
  const top = modals[modals.length - 1];
  const stops = top ? [...top.querySelectorAll('button:enabled, input:enabled, select:enabled, textarea:enabled')] : [];`;

// Where the focus is: "modal / control", or "outside: " and the element that holds it.
const focusIn = (app) =>
  app.evaluate(`${PAGE_HELPERS}
    const a = document.activeElement;
    const modal = a?.closest('[aria-modal="true"]');
    return modal ? modalName(modal) + ' / ' + nameOf(a) : 'outside: ' + (a?.tagName ?? 'none');`);

// Presses a key on the window and waits until the focus is on `expected`.
async function pressTo(app, key, expected) {
  await run('xdotool', ['key', key]);
  let last;
  await soon(async () => (last = await focusIn(app)) === expected, `${key} to ${expected}`, 5_000).catch((error) => {
    throw new Error(`${error.message}; the focus is at ${last}`);
  });
}

// From the top modal's first stop Shift+Tab goes to its last, and from there Tab to the first.
async function goRound(app) {
  const [first, last] = await app.evaluate(`${PAGE_HELPERS}
    stops[0].focus();
    return [stops[0], stops[stops.length - 1]].map((el) => modalName(top) + ' / ' + nameOf(el));`);
  await pressTo(app, 'shift+Tab', last);
  await pressTo(app, 'Tab', first);
  return [first, last];
}

const click = (app, selector) =>
  app.evaluate(`const el = document.querySelector(${JSON.stringify(selector)}); el.focus(); el.click();`);

test('WindowDialogKeys.TabAndShiftTabStayInsideEveryKindOfDialog', { timeout: 180_000 }, async () => {
  const profile = new Profile();
  const service = await FakeService.start();
  let app;
  try {
    profile.writeSettings(settings);
    profile.writeSession(service.baseUrl, session);
    const model = new WorkModel({ businessId: TEAM, role: 'admin' });
    const task = model.task('Homepage');
    const day = new Date().toISOString().slice(0, 10);
    model.entries.push({ id: 'e-1', day, task_id: task.id, task_title: task.title, duration_s: 5400, source: 'manual', invoice_id: null, note: '' });
    await service.json('GET', '/v1/policy', 200, { managed: true, kind: 'team', screenshot_interval_s: 300 });
    await model.install(service);
    app = await WindowApp.start(profile, service.baseUrl);
    await app.waitFor('.nav-item[data-nav="Tasks"]');
    const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', '^VemtoTracking$']);
    await run('xdotool', ['windowfocus', '--sync', stdout.trim().split('\n')[0]]);

    await click(app, '.nav-item[data-nav="Tasks"]');
    await app.waitFor('tr[data-entry] .vm-task-actions button');
    await click(app, 'tr[data-entry] .vm-task-actions button');
    await app.waitFor('.vemto-dlg select');
    assert.deepEqual(await goRound(app), ['Edit time / Cancel', 'Edit time / Save']);

    // Delete asks; its Cancel has the focus.
    await click(app, '.vemto-dlg__foot .vemto-btn--ghost');
    await app.waitFor('.vm-confirm');
    assert.equal(await focusIn(app), 'Delete this time entry? / Cancel');
    await app.screenshot('dialog-keys-confirmation');
    assert.deepEqual(await goRound(app), ['Delete this time entry? / Cancel', 'Delete this time entry? / Delete']);
    await pressTo(app, 'Escape', 'Edit time / Delete');
    await run('xdotool', ['key', 'Escape']);
    await soon(async () => !(await app.evaluate('return document.querySelector(".vemto-dlg") !== null;')), 'the dialog closed');

    // The first close, with no tray host on this bus, shows the line; the focus starts on its OK.
    await click(app, '.window-control--close');
    await app.waitFor('.close-notice');
    await soon(async () => (await focusIn(app)).endsWith(' / OK'), 'the focus on OK');
    const [box, ok] = await goRound(app);
    assert.match(box, / \/ Don't show again$/);
    assert.match(ok, / \/ OK$/);
    assert.deepEqual(app.consoleErrors(), [], app.stderr);
  } finally {
    const exit = await app?.close();
    await service.close();
    profile.remove();
    if (exit) assert.equal(exit.code, 0, app.stderr);
  }
});
