// A child process spoken to in JSON lines: requests with an "id" on stdin, answers with the same
// "id" on stdout, anything else on stdout is handed to `onMessage`. Standard error is kept.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

export class JsonLinesProcess {
  // `name` only labels errors. `env` is the whole environment (nothing is inherited).
  constructor(name, file, args, { env, stdio = ['pipe', 'pipe', 'pipe'] } = {}) {
    this.name = name;
    this.stderr = '';
    this.exit = new Promise((resolve) => {
      this.child = spawn(file, args, { env, stdio });
      this.child.on('exit', (code, signal) => resolve({ code, signal }));
      this.child.on('error', (error) => resolve({ code: -1, error }));
    });
    this.exited = false;
    this.exit.then(() => {
      this.exited = true;
      for (const { reject } of this.pending.values()) reject(new Error(`${this.name} exited; stderr:\n${this.tail()}`));
      this.pending.clear();
    });
    this.pending = new Map();
    this.nextId = 1;
    this.onMessage = () => {};
    this.child.stderr.setEncoding('utf8');
    this.child.stderr.on('data', (text) => {
      this.stderr += text;
    });
    this.child.stdin.on('error', () => {}); // a child that died; the exit promise tells
    createInterface({ input: this.child.stdout }).on('line', (line) => this.#take(line));
  }

  // Last lines of standard error, for failure messages.
  tail(lines = 40) {
    return this.stderr.split('\n').slice(-lines).join('\n');
  }

  // Sends one request and resolves to the whole answer object.
  request(body, timeoutMs = 30_000) {
    if (this.exited) return Promise.reject(new Error(`${this.name} has exited; stderr:\n${this.tail()}`));
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`${this.name}: no answer to ${JSON.stringify(body).slice(0, 200)} in ${timeoutMs} ms`));
      }, timeoutMs);
      this.pending.set(id, {
        resolve: (answer) => {
          clearTimeout(timer);
          resolve(answer);
        },
        reject: (error) => {
          clearTimeout(timer);
          reject(error);
        },
      });
      this.child.stdin.write(JSON.stringify({ id, ...body }) + '\n');
    });
  }

  // Closes stdin and waits for the exit; kills the child when it does not leave in time.
  async close(timeoutMs = 15_000) {
    if (!this.exited) this.child.stdin.end();
    let timer;
    const late = new Promise((resolve) => {
      timer = setTimeout(resolve, timeoutMs, 'late');
    });
    const result = await Promise.race([this.exit, late]);
    clearTimeout(timer);
    if (result !== 'late') return result;
    this.child.kill('SIGKILL');
    await this.exit;
    return { code: null, signal: 'SIGKILL', late: true };
  }

  #take(line) {
    let message;
    try {
      message = JSON.parse(line);
    } catch {
      this.onMessage({ unparsed: line });
      return;
    }
    const call = message && typeof message === 'object' && 'id' in message ? this.pending.get(message.id) : null;
    if (call) {
      this.pending.delete(message.id);
      call.resolve(message);
    } else {
      this.onMessage(message);
    }
  }
}
