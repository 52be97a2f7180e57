// A dialog of the application on the test's X display, found and answered as a user would: by
// its title, and by a real pointer click (XTest through xdotool) on one of its buttons.
import { execFile } from 'node:child_process';
import path from 'node:path';
import { promisify } from 'node:util';
import { artefactDir } from './paths.mjs';

const run = promisify(execFile);

export class X11Dialog {
  // The first visible window titled exactly `title`, once it has mapped.
  static async find(title, timeoutMs = 60_000) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const found = await run('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`]).catch(() => null);
      const id = found?.stdout.trim().split('\n')[0];
      if (id) return new X11Dialog(id);
      if (Date.now() > deadline) throw new Error(`no window "${title}" showed in ${timeoutMs} ms`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }

  constructor(id) {
    this.id = id;
  }

  async geometry() {
    const { stdout } = await run('xdotool', ['getwindowgeometry', '--shell', this.id]);
    const value = (name) => Number(stdout.match(new RegExp(`^${name}=(\\d+)$`, 'm'))[1]);
    return { width: value('WIDTH'), height: value('HEIGHT') };
  }

  async visible() {
    const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', '.*']).catch(() => ({ stdout: '' }));
    return stdout.split('\n').includes(this.id);
  }

  // Clicks the `index`-th of `count` buttons that share the bottom row of a GTK message dialog
  // (they split its width evenly; the row is about 33 px high).
  async clickButton(index, count) {
    const { width, height } = await this.geometry();
    const x = Math.round((width * (index + 0.5)) / count);
    await run('xdotool', ['mousemove', '--window', this.id, String(x), String(height - 16), 'click', '1']);
  }

  // Resolves once the dialog is gone.
  async waitGone(timeoutMs = 30_000) {
    const deadline = Date.now() + timeoutMs;
    while (await this.visible()) {
      if (Date.now() > deadline) throw new Error(`the dialog stayed for ${timeoutMs} ms`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }

  // Keeps build/test-artifacts/window/<name>.png, the dialog as X shows it (retaken while GTK
  // has not drawn it yet).
  async screenshot(name, timeoutMs = 30_000) {
    const file = path.join(artefactDir('window'), `${name}.png`);
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      await run('import', ['-window', this.id, file]);
      const colours = Number((await run('convert', [file, '-format', '%k', 'info:'])).stdout);
      if (colours > 1) return file;
      if (Date.now() > deadline) throw new Error(`the dialog stayed blank for ${timeoutMs} ms`);
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
  }
}
