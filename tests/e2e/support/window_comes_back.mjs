// The real window closed the ways a person closes it and brought back by a second start, on the
// desktop the test runs in (scripts/with-xvfb, with-sway, with-kwin). No tray host runs on those
// session buses, so the first close first shows the line saying how the window comes back. The
// page tells whether the window shows and has the focus (document.visibilityState, hasFocus()),
// which reads alike on X11 and Wayland.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { FakeService } from './fake_service.mjs';
import { binaries } from './paths.mjs';
import { Profile } from './profile.mjs';
import { WindowApp } from './window_app.mjs';

const PERSONAL = { local_only: true, onboarding_completed: true, capture_consent_version: 1, consented: true };

// Adds the page's last answer and the process's output to an error.
const fail = (app) => (error) => {
  throw new Error(`${error.message} (page: ${app.seen})\n${app.stderr}`);
};

export async function soon(check, what, timeoutMs = 20_000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if (await check()) return;
    if (Date.now() > deadline) throw new Error(`${what}: not within ${timeoutMs} ms`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// What the desktop session hands its programs, beside the display and bus WindowApp passes on.
export function sessionEnv() {
  const names = ['WAYLAND_DISPLAY', 'XDG_RUNTIME_DIR', 'XDG_SESSION_TYPE', 'XDG_CURRENT_DESKTOP'];
  return Object.fromEntries(names.filter((name) => process.env[name]).map((name) => [name, process.env[name]]));
}

// The program started again on the profile of the running one; resolves to its exit and output.
export function startAgain(profile, service, env = {}) {
  const began = Date.now();
  const child = spawn(binaries.orvalune, [], {
    env: profile.env(service.baseUrl, {
      DISPLAY: process.env.DISPLAY ?? '',
      XAUTHORITY: process.env.XAUTHORITY ?? '',
      DBUS_SESSION_BUS_ADDRESS: process.env.DBUS_SESSION_BUS_ADDRESS ?? 'disabled:',
      NO_AT_BRIDGE: '1',
      ...sessionEnv(),
      ...env,
    }),
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  for (const stream of [child.stdout, child.stderr]) stream.on('data', (text) => (output += text));
  return new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal, output, ms: Date.now() - began })));
}

// The page's visibility and focus; the last answer stays in `app.seen` for a failure's message.
const seen = async (app) => (app.seen = await app.evaluate('return [document.visibilityState, document.hasFocus()].join();'));
export const hidden = async (app) => (await seen(app)).startsWith('hidden');
// Where the desktop gives the window a keyboard's focus, the page has it.
const pageFocused = async (app) => (await seen(app)) === 'visible,true';
let shownAndFocused = pageFocused;

// Runs `body(app, profile, service)` against the real window on a personal profile; ends the
// process in order afterwards.
export async function withWindow(body) {
  const profile = new Profile();
  const service = await FakeService.start();
  let app;
  try {
    profile.writeSettings(PERSONAL);
    app = await WindowApp.start(profile, service.baseUrl, { env: sessionEnv() });
    await app.waitFor('.app-titlebar .window-control--close');
    await body(app, profile, service);
    assert.ok(app.running, app.stderr);
    assert.deepEqual(app.consoleErrors(), []);
  } finally {
    const exit = await app?.close();
    await service.close();
    profile.remove();
    if (exit) assert.deepEqual(exit, { code: 0, signal: null }, app.stderr);
  }
}

// A second start brings the hidden window back, shown and with the focus, and ends at once.
export async function bringBack(app, profile, service) {
  const again = await startAgain(profile, service);
  assert.equal(again.code, 0, again.output);
  assert.match(again.output, /another process owns this profile: it shows its window/);
  await soon(() => shownAndFocused(app), 'shown and focused by a second start').catch(fail(app));
  return again;
}

// The first close (the page's button) keeps the window up with the line until OK, which hides it;
// a second start brings it back; the desktop's own close (`closeFromDesktop`) then hides it at
// once, and a second start brings it back again. `focused(app)` asks the desktop whether our window
// is shown and has the focus, for a desktop without a keyboard (headless sway), where the page never
// learns it.
export async function closeAndComeBack(closeFromDesktop, focused = pageFocused) {
  shownAndFocused = async (app) => (await seen(app)).startsWith('visible') && (await focused(app));
  await withWindow(async (app, profile, service) => {
    await soon(() => shownAndFocused(app), 'shown and focused at start').catch(fail(app));
    await app.evaluate(`document.querySelector('.window-control--close').click();`);
    await app.waitFor('.close-notice');
    assert.match(await app.evaluate(`return document.querySelector('.close-notice').textContent;`), /start VemtoTracking again/);
    assert.equal(await app.evaluate('return document.visibilityState;'), 'visible', 'the line shows before the window hides');
    await app.evaluate(`document.querySelector('.close-notice button').click();`);
    await soon(() => hidden(app), 'hidden at the line\'s OK').catch(fail(app));
    await bringBack(app, profile, service);
    assert.equal(await app.evaluate(`return document.querySelector('.close-notice');`), null);

    await closeFromDesktop(app);
    await soon(() => hidden(app), 'hidden by the desktop\'s close, at once the second time').catch(fail(app));
    const again = await bringBack(app, profile, service);
    console.log(`second start ended after ${again.ms} ms`);
  });
}
