// The real executable with its WebKitGTK window (run the test under xvfb-run), reached through
// the test-only page port: fd 3 is a socket the child inherits ("--test-page-fd=3"). Scripts are
// bodies of async functions run in the page; the window's picture is taken with ImageMagick.
import { execFile, spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import path from 'node:path';
import { promisify } from 'node:util';
import { artefactDir, binaries } from './paths.mjs';

const run = promisify(execFile);

export class WindowApp {
  static async start(profile, backendUrl, { env = {}, args = [] } = {}) {
    const app = new WindowApp();
    app.stderr = '';
    app.pending = new Map();
    app.nextId = 1;
    app.events = [];
    app.child = spawn(binaries.orvalune, ['--test-page-fd=3', ...args], {
      env: profile.env(backendUrl, {
        DISPLAY: process.env.DISPLAY,
        XAUTHORITY: process.env.XAUTHORITY ?? '',
        // The session bus of scripts/with-xvfb, which ends with the test; never none: unset, GLib
        // would autolaunch one that outlives the display.
        DBUS_SESSION_BUS_ADDRESS: process.env.DBUS_SESSION_BUS_ADDRESS ?? 'disabled:',
        // No accessibility bridge: it would start an accessibility bus that outlives the test.
        NO_AT_BRIDGE: '1',
        ORVALUNE_WEB_CONSOLE: '1',
        ...env,
      }),
      stdio: ['ignore', 'pipe', 'pipe', 'pipe'],
    });
    // 'close' comes once every holder of the output pipes is gone: WebKit's helper processes keep
    // them too, and may still be writing into the profile for a moment after the program left.
    app.exit = new Promise((resolve) => app.child.on('close', (code, signal) => resolve({ code, signal })));
    for (const stream of [app.child.stdout, app.child.stderr]) {
      stream.setEncoding('utf8');
      stream.on('data', (text) => {
        app.stderr += text;
      });
    }
    app.port = app.child.stdio[3];
    createInterface({ input: app.port }).on('line', (line) => app.#take(JSON.parse(line)));
    return app;
  }

  #take(message) {
    if (message.event) {
      this.events.push(message);
      return;
    }
    const call = this.pending.get(message.id);
    this.pending.delete(message.id);
    call?.(message);
  }

  // Sends one line to the port; resolves to the value of its answer, throws its error.
  async #request(line, timeoutMs) {
    const id = this.nextId++;
    const answer = await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`the port did not answer in ${timeoutMs} ms`)), timeoutMs);
      this.pending.set(id, (message) => {
        clearTimeout(timer);
        resolve(message);
      });
      this.port.write(JSON.stringify({ id, ...line }) + '\n');
    });
    if (!answer.ok) throw new Error(`${line.control ?? 'page script'} failed: ${answer.error}`);
    return answer.value;
  }

  // Runs `body` (an async function body) in the page; resolves to its value, throws its error.
  evaluate(body, timeoutMs = 30_000) {
    return this.#request({ script: body }, timeoutMs);
  }

  // Runs a control of the process (only builds with test seams have any: "test:updater_config").
  control(name, args = {}, timeoutMs = 30_000) {
    return this.#request({ control: name, args }, timeoutMs);
  }

  // Waits until `selector` matches in the page (it may still be loading).
  async waitFor(selector, timeoutMs = 60_000) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const value = await this.evaluate(`return document.querySelector(${JSON.stringify(selector)}) !== null;`).catch(() => false);
      if (value) return;
      if (Date.now() > deadline) throw new Error(`nothing matched ${selector} in ${timeoutMs} ms`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }

  // The page's console lines of level error (the web view writes them to standard error, after
  // the script's place when it knows it: "app://localhost/….js:3:426: CONSOLE ERROR …").
  consoleErrors() {
    return this.stderr.split('\n').filter((line) => /(?:^|: )CONSOLE (?:\S+ )?ERROR\b/.test(line));
  }

  // Resolves once the page's console has written a line holding `text`.
  async waitForConsole(text, timeoutMs = 60_000) {
    const deadline = Date.now() + timeoutMs;
    while (!this.stderr.split('\n').some((line) => line.includes('CONSOLE') && line.includes(text))) {
      if (Date.now() > deadline) throw new Error(`the console never said "${text}" in ${timeoutMs} ms`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }

  // Keeps build/test-artifacts/window/<name>.png, the window as X shows it. The page has drawn
  // its frame when the script resolves, but X gets it a moment later: retake until not blank.
  async screenshot(name, timeoutMs = 30_000) {
    await this.evaluate('await document.fonts.ready; await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));');
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const file = await this.capture(name);
      const colours = Number((await run('convert', [file, '-format', '%k', 'info:'])).stdout);
      if (colours > 1) return file;
      if (Date.now() > deadline) throw new Error(`the window stayed blank for ${timeoutMs} ms`);
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
  }

  // Keeps build/test-artifacts/window/<name>.png, the window as X shows it now, without asking
  // the page anything (there may be none).
  async capture(name) {
    const { stdout } = await run('xdotool', ['search', '--sync', '--onlyvisible', '--name', '^VemtoTracking$']);
    const file = path.join(artefactDir('window'), `${name}.png`);
    await run('import', ['-window', stdout.trim().split('\n')[0], file]);
    return file;
  }

  // Whether the process still runs.
  get running() {
    return this.child.exitCode === null && this.child.signalCode === null;
  }

  async close() {
    this.child.kill('SIGTERM');
    return this.exit;
  }
}
