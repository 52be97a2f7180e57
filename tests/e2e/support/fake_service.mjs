// The hosted service: tests/e2e/programs/fake_service_server on 127.0.0.1, scripted and read back
// over its standard streams (the application never sees them).
import { binaries } from './paths.mjs';
import { JsonLinesProcess } from './json_lines.mjs';

export class FakeService {
  static async start() {
    const service = new FakeService();
    service.process = new JsonLinesProcess('fake service', binaries.fakeService, [], {
      env: { PATH: '/usr/bin:/bin' },
    });
    const ready = new Promise((resolve, reject) => {
      service.process.onMessage = (message) => (message.ready ? resolve(message) : null);
      service.process.exit.then(() => reject(new Error(`fake service exited: ${service.process.tail()}`)));
    });
    service.baseUrl = (await ready).base_url;
    service.process.onMessage = (message) => service.#relayed(message);
    return service;
  }

  async #op(body) {
    const answer = await this.process.request(body);
    if (!answer.ok) throw new Error(`fake service: ${answer.error}`);
    return answer.value;
  }

  // `path`: an exact path, { prefix } or { regex }. `response`: { status, json | body |
  // body_base64, content_type, headers: [[name, value]], delay_ms, chunk_delay_ms, dropped, raw }.
  respond(method, path, response, { once = false } = {}) {
    return this.#op({ op: 'respond', method, path, response, once });
  }
  respondOnce(method, path, response) {
    return this.respond(method, path, response, { once: true });
  }
  json(method, path, status, json, options) {
    return this.respond(method, path, { status, json }, options);
  }

  // Requests to `path` are answered by `answer(request)` (sync or async), which returns a response
  // as for `respond`. A handler that throws answers 500 with the error's message; the test fails
  // through the page if that matters. Routes registered earlier win, as for `respond`.
  handle(method, path, answer) {
    const route = this.#handlers.push(answer) - 1;
    return this.#op({ op: 'handle', route, method, path });
  }

  #handlers = [];

  async #relayed(message) {
    if (!message || typeof message.call !== 'number') return;
    let response;
    try {
      response = await this.#handlers[message.route](message.request);
    } catch (error) {
      response = { status: 500, json: { error: String(error?.message ?? error) } };
    }
    await this.#op({ op: 'reply', call: message.call, response: response ?? { status: 204, body: '' } }).catch(() => {});
  }

  // Every request so far: { method, path, raw_path, raw_query, query, headers, body, parts, received_ms }.
  requests() {
    return this.#op({ op: 'requests' });
  }
  async waitForRequests(count, timeoutMs = 15_000) {
    return this.#op({ op: 'wait_requests', count, timeout_ms: timeoutMs });
  }

  close() {
    return this.process.close();
  }
}
