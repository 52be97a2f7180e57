// The real `orvalune --ipc-stdio` on a test profile: commands in, answers and events out.
import { EventEmitter } from 'node:events';
import { binaries } from './paths.mjs';
import { JsonLinesProcess } from './json_lines.mjs';

export class AppProcess extends EventEmitter {
  // Resolves once the process said "ipc-ready".
  static async start(profile, backendUrl, { env = {}, args = [] } = {}) {
    const app = new AppProcess();
    app.events = [];
    app.process = new JsonLinesProcess('orvalune', binaries.orvalune, ['--ipc-stdio', ...args], {
      env: profile.env(backendUrl, env),
    });
    const ready = new Promise((resolve, reject) => {
      app.process.onMessage = (message) => {
        if (message.unparsed !== undefined) {
          app.emit('bad-line', message.unparsed);
          return;
        }
        if (message.event === 'ipc-ready') resolve(message.payload);
        app.events.push(message);
        app.emit('event', message);
      };
      app.process.exit.then(({ code }) => reject(new Error(`orvalune exited (${code}) before ipc-ready:\n${app.process.tail()}`)));
    });
    app.pid = (await ready).pid;
    return app;
  }

  // The whole answer: { id, ok, value } or { id, ok, error }.
  call(cmd, args = {}, timeoutMs) {
    return this.process.request({ cmd, args }, timeoutMs);
  }

  // The value of a successful call; throws with the error text otherwise.
  async value(cmd, args = {}) {
    const answer = await this.call(cmd, args);
    if (!answer.ok) throw new Error(`${cmd} failed: ${answer.error}`);
    return answer.value;
  }

  // The next event of that name (one already received and not yet taken counts).
  waitForEvent(name, timeoutMs = 15_000) {
    const index = this.events.findIndex((e) => e.event === name && !e.taken);
    if (index >= 0) {
      this.events[index].taken = true;
      return Promise.resolve(this.events[index].payload);
    }
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.off('event', on);
        reject(new Error(`no "${name}" event in ${timeoutMs} ms`));
      }, timeoutMs);
      const on = (message) => {
        if (message.event !== name) return;
        message.taken = true;
        clearTimeout(timer);
        this.off('event', on);
        resolve(message.payload);
      };
      this.on('event', on);
    });
  }

  get stderr() {
    return this.process.stderr;
  }

  // Ends stdin; resolves to the exit { code, signal }.
  close() {
    return this.process.close();
  }
}
