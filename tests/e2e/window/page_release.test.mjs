// The closed window lets its page go (web view and web processes) once the release delay has
// passed, and a show builds it again on the screen it had, with the same data and the message
// being written; in a task-timer workspace, and while the page waits for an answer, the page keeps
// running while hidden. The delay is shortened through the test seam. The show maps the window at once with the picture of
// the screen it had, which gives way once the new page has painted that screen.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { test } from 'node:test';
import { FakeService } from '../support/fake_service.mjs';
import { Profile } from '../support/profile.mjs';
import { WindowApp } from '../support/window_app.mjs';
import { WorkModel } from '../support/work_model.mjs';
import { X11Dialog } from '../support/x11_dialog.mjs';

const RELEASE_MS = 300;
const personalDone = { local_only: true, onboarding_completed: true, capture_consent_version: 1, consented: true };
const TEAM = '3c9b1f0e-8a7d-4e6c-9b5a-1d2e3f4a5b71';

// Names of the process's descendants, from /proc.
function descendants(root) {
  const parents = new Map();
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      parents.set(Number(pid), { parent: Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]), name });
    } catch {
      // gone meanwhile
    }
  }
  const found = [];
  const walk = (pid) => {
    for (const [child, info] of parents) {
      if (info.parent === pid) {
        found.push(info.name);
        walk(child);
      }
    }
  };
  walk(root);
  return found;
}

const webProcesses = (app) => descendants(app.child.pid).filter((name) => name.startsWith('WebKit'));

async function until(condition, what, timeoutMs = 30_000) {
  const deadline = Date.now() + timeoutMs;
  while (!(await condition())) {
    if (Date.now() > deadline) throw new Error(`${what} did not happen in ${timeoutMs} ms`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// A personal profile (`seed` rows in its store) in the real window, its shell on screen; the test
// fails on a console error of the page, and the application must quit with exit code 0.
async function withPersonalWindow(seed, body) {
  const profile = new Profile();
  let app;
  try {
    profile.writeSettings(personalDone);
    if (seed) await profile.seed(seed);
    app = await WindowApp.start(profile, 'http://127.0.0.1:9');
    await app.waitFor('.app .nav-item');
    await body(app);
    assert.deepEqual(app.consoleErrors(), [], app.stderr);
  } finally {
    const exit = await app?.close();
    profile.remove();
    if (exit) assert.equal(exit.code, 0, app.stderr);
  }
}

// Closes the window and waits until it has let its page go.
async function closeUntilReleased(app) {
  await app.control('test:page_release', { afterMs: RELEASE_MS });
  await app.control('test:window_event', { event: 'close' });
  await until(() => app.events.some((e) => e.event === 'page-released'), 'the release');
}

// Pixels that differ by more than a shade between two pictures of the window. The same screen
// differs in a few hundred (the pulsing live badge); a loading or blank one in most of its 748,800.
const SAME_SCREEN = 4000;

function differingPixels(a, b) {
  return new Promise((resolve, reject) => {
    execFile('compare', ['-metric', 'AE', '-fuzz', '5%', a, b, 'null:'], (error, stdout, stderr) => {
      if (error && error.code !== 1) reject(new Error(stderr));
      else resolve(Number.parseFloat(stderr));
    });
  });
}

// When the page set its "page-ready" mark (two frames after its first screen), wall clock.
const pageReadyAt = `const found = () => performance.getEntriesByName('page-ready')[0];
  while (!found()) await new Promise((resolve) => setTimeout(resolve, 20));
  return performance.timeOrigin + found().startTime;`;

// The Activity chart runs to the current half hour, so a run that crossed into a new one would
// find one more bar: start where the test cannot reach the next half hour.
async function clearOfTheNextHalfHour(marginMs) {
  const now = new Date();
  const intoHalfHour = ((now.getMinutes() % 30) * 60 + now.getSeconds()) * 1000 + now.getMilliseconds();
  const left = 30 * 60_000 - intoHalfHour;
  if (left < marginMs) await new Promise((resolve) => setTimeout(resolve, left + 1000));
}

// What the user sees of the Activity screen: the chosen nav item and the day's bars.
const activityView = `return {
  screen: document.querySelector('.nav-item[aria-current="page"]')?.textContent,
  bars: [...document.querySelectorAll('.vm-act-bar')].map((bar) => bar.getAttribute('style')),
};`;

test('PageRelease.ClosedWindowLetsThePageGoAndAShowBuildsItAgainWhereItWas', { timeout: 300_000 }, async () => {
  await clearOfTheNextHalfHour(150_000);
  const now = Math.floor(Date.now() / 1000);
  const seed = {
    capture: null,
    activity: [
      { ts: now - 300, app_name: 'Code', window_title: 'Code', pid: 1, duration_s: 120 },
      { ts: now - 150, app_name: 'Firefox', window_title: 'Firefox', pid: 2, duration_s: 60 },
    ],
    keystrokes: [{ ts_bucket: now - 60, count: 420 }],
  };
  await withPersonalWindow(seed, async (app) => {
    await app.evaluate(
      `[...document.querySelectorAll('.nav-item')].find((b) => b.textContent === 'Activity').click();`,
    );
    await app.waitFor('.vm-act-bar');
    const before = await app.evaluate(activityView);
    assert.equal(before.screen, 'Activity');
    assert.ok(webProcesses(app).length > 0);
    const lastSeen = await app.screenshot('page-release-before-close');

    await closeUntilReleased(app);
    await until(() => webProcesses(app).length === 0, 'the end of the web processes');
    await assert.rejects(app.evaluate('return 1;'), /no page/);

    const maps = () => app.events.filter((e) => e.event === 'window-mapped');
    const mapsBefore = maps().length;
    await app.control('test:window_event', { event: 'show' });
    await until(() => maps().length > mapsBefore, 'the map');
    const atMap = await app.capture('page-release-at-map');
    await app.waitFor('.vm-act-bar');
    assert.ok(maps().at(-1).wall_ms < (await app.evaluate(pageReadyAt)), 'mapped before the new page was ready');
    assert.ok((await differingPixels(lastSeen, atMap)) < SAME_SCREEN, 'the window showed the screen it had at once');
    assert.deepEqual(await app.evaluate(activityView), before);
    assert.equal(maps().length, mapsBefore + 1);
    const live = await app.screenshot('page-release-shown-again');
    assert.ok((await differingPixels(lastSeen, live)) < SAME_SCREEN, 'the new page shows the same screen');
  });
});

// What the user sees of the feedback form: the chosen nav item, the kind and the message.
const feedbackView = `return {
  screen: document.querySelector('.nav-item[aria-current="page"]')?.textContent,
  kind: document.querySelector('.vm-feedback .segmented [aria-pressed="true"]')?.textContent,
  message: document.querySelector('.vm-feedback textarea')?.value,
};`;

test('PageRelease.AShowAfterTheReleaseFindsTheFeedbackBeingWritten', { timeout: 120_000 }, () =>
  withPersonalWindow(null, async (app) => {
    await app.evaluate(`[...document.querySelectorAll('.nav-item')].find((b) => b.textContent.startsWith('What')).click();`);
    await app.waitFor('.vm-feedback textarea');
    await app.evaluate(`[...document.querySelectorAll('.vm-feedback .segmented button')].at(2).click();
      const box = document.querySelector('.vm-feedback textarea');
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(box, 'Half a thought\\nand more');
      box.dispatchEvent(new Event('input', { bubbles: true }));`);
    const before = await app.evaluate(feedbackView);
    assert.deepEqual(before, { screen: "What's new & feedback", kind: 'Question', message: 'Half a thought\nand more' });

    await closeUntilReleased(app);
    await app.control('test:window_event', { event: 'show' });
    await app.waitFor('.vm-feedback textarea');
    assert.deepEqual(await app.evaluate(feedbackView), before);
    await app.screenshot('page-release-feedback-kept');
  }));

test('PageRelease.TaskTimerWorkspaceKeepsItsPageWhileHidden', { timeout: 120_000 }, async () => {
  const profile = new Profile();
  const service = await FakeService.start();
  let app;
  try {
    profile.writeSettings({ onboarding_completed: true, capture_consent_version: 1, consented: true });
    profile.writeSession(service.baseUrl, {
      business_id: TEAM,
      workspaces: [{ id: TEAM, name: 'Acme', kind: 'team', role: 'employee' }],
    });
    const model = new WorkModel({ businessId: TEAM });
    model.task('Homepage');
    await service.json('GET', '/v1/policy', 200, { managed: true, kind: 'team', screenshot_interval_s: 300 });
    await model.install(service);
    app = await WindowApp.start(profile, service.baseUrl);
    await app.waitFor('.vm-timer select option:nth-child(2)');
    await app.evaluate('window.__kept = "still here";');

    await app.control('test:page_release', { afterMs: RELEASE_MS });
    await app.control('test:window_event', { event: 'close' });
    await new Promise((resolve) => setTimeout(resolve, RELEASE_MS + 1500));
    assert.equal(app.events.some((e) => e.event === 'page-released'), false);
    assert.equal(await app.evaluate('return window.__kept;'), 'still here');

    await app.control('test:window_event', { event: 'show' });
    await app.waitFor('.vm-timer select option:nth-child(2)');
    assert.equal(await app.evaluate('return window.__kept;'), 'still here');
    await app.screenshot('page-release-kept');
    assert.deepEqual(app.consoleErrors(), [], app.stderr);
  } finally {
    const exit = await app?.close();
    await service.close();
    profile.remove();
    if (exit) assert.equal(exit.code, 0, app.stderr);
  }
});

test('PageRelease.ACallWaitingForItsAnswerKeepsThePageUntilAnswered', { timeout: 120_000 }, () =>
  withPersonalWindow(null, async (app) => {
    // As the update's restart question does: a dialog the page waits on while the window is closed.
    await app.evaluate(`window.__ORVALUNE__.invoke('plugin:dialog|message', {
      message: 'Restart now?', title: 'Pending question', kind: 'info', buttons: ['Yes', 'No'],
    }).then((pressed) => { window.__pressed = pressed; });`);
    const dialog = await X11Dialog.find('Pending question');
    await app.control('test:page_release', { afterMs: RELEASE_MS });
    await app.control('test:window_event', { event: 'close' });
    await new Promise((resolve) => setTimeout(resolve, RELEASE_MS + 1500));
    assert.equal(app.events.some((e) => e.event === 'page-released'), false);

    await dialog.clickButton(0, 2);
    await dialog.waitGone();
    assert.equal(await app.evaluate('return window.__pressed;'), 'Yes');
    // Once answered, and a moment later (the page may call again), it goes.
    await until(() => app.events.some((e) => e.event === 'page-released'), 'the release', 60_000);
  }));
