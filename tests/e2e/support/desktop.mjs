// The X display a test runs under (scripts/with-xvfb gives each test file an Xvfb of its own):
// windows made by build/desktop_windows, which plays the window manager's part, and real input
// through xdotool.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { JsonLinesProcess } from './json_lines.mjs';
import { binaries } from './paths.mjs';

const run = promisify(execFile);

// DISPLAY of the test's own X server; fails when the test was started without one.
export function testDisplay() {
  const display = process.env.DISPLAY;
  if (!display) throw new Error('this test needs an X display: run it under scripts/with-xvfb');
  return display;
}

export class Desktop {
  static async start() {
    const desktop = new Desktop();
    desktop.display = testDisplay();
    const env = { PATH: '/usr/bin:/bin', DISPLAY: desktop.display };
    desktop.process = new JsonLinesProcess('desktop_windows', binaries.desktopWindows, [], { env });
    await new Promise((resolve, reject) => {
      desktop.process.onMessage = (message) => {
        if (message.ready) resolve();
      };
      desktop.process.exit.then(({ code }) => reject(new Error(`desktop_windows exited (${code}):\n${desktop.process.tail()}`)));
    });
    return desktop;
  }

  async #value(body) {
    const answer = await this.process.request(body);
    if (!answer.ok) throw new Error(`desktop_windows: ${answer.error}`);
    return answer.value;
  }

  // A mapped top-level window: { appClass, title, pid, x, y, width, height, background: 0xRRGGBB }.
  // Resolves to its window id.
  open({ appClass, title, pid = process.pid, ...geometry }) {
    return this.#value({ open: { app_class: appClass, title, pid, ...geometry } });
  }

  // Puts the window in front, as a window manager announces it (_NET_ACTIVE_WINDOW).
  activate(window) {
    return this.#value({ activate: window });
  }

  // Asks any client's window to close (WM_DELETE_WINDOW), as a window manager's close button does.
  requestClose(window) {
    return this.#value({ close: Number(window) });
  }

  // A one-pixel pointer move: real input, so the display's idle time starts again.
  async nudgePointer() {
    this.nudged = !this.nudged;
    const at = this.nudged ? '2' : '1';
    await run('xdotool', ['mousemove', at, at], { env: { PATH: '/usr/bin:/bin', DISPLAY: this.display } });
  }

  close() {
    return this.process.close();
  }
}
