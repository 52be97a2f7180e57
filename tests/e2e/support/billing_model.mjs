// The workspace billing API as a small in-memory model behind the fake service: tests seed it,
// read it back, and script failures, delays and held answers per request.
const ROOT = /^\/v1\/businesses\/([^/]+)\/billing\/(.*)$/;
const DAY = /^\d{4}-\d{2}-\d{2}$/;

const refuse = (status, error) => ({ status, json: { error } });
const ok = (json = {}) => ({ status: 200, json });

export class BillingModel {
  businesses = new Map();
  seen = [];
  #rules = [];
  #next = 1;

  // Registers the model on the service; call from `prepare` or before the screen loads.
  async install(service) {
    for (const method of ['GET', 'POST', 'PUT', 'DELETE'])
      await service.handle(method, { regex: '/v1/businesses/[^/]+/billing/.*' }, (request) => this.answer(request));
    return this;
  }

  // A business's state, created on first use: { currency, members, rates, projects, tasks, details }.
  business(id, seed = {}) {
    if (!this.businesses.has(id))
      this.businesses.set(id, { currency: 'USD', members: [], rates: [], projects: [], tasks: [], details: {} });
    return Object.assign(this.businesses.get(id), seed);
  }

  // The next `times` matching requests get `response` (status, json) instead of the model's answer.
  fail(method, path, response, { times = 1, business } = {}) {
    this.#rules.push({ method, path, business, times, response });
  }

  // The next matching request waits for `release()`; `reached` resolves once it arrived.
  hold(method, path, { business } = {}) {
    let release;
    let reached;
    const gate = new Promise((resolve) => (release = resolve));
    const arrived = new Promise((resolve) => (reached = resolve));
    this.#rules.push({ method, path, business, times: 1, gate, reached });
    return { release, reached: arrived };
  }

  // Requests the model saw, each { method, business, path, query, body }.
  requestsOf(method, path) {
    return this.seen.filter((r) => r.method === method && matches(path, r.path));
  }

  async answer(request) {
    const [, business, rest] = ROOT.exec(request.raw_path ?? request.path) ?? [];
    const segments = rest.split('/').map(decodeURIComponent);
    const path = segments.join('/');
    const query = Object.fromEntries(request.query ?? []);
    const body = request.body ? JSON.parse(request.body) : null;
    const seen = { method: request.method, business: decodeURIComponent(business), path, query, body };
    this.seen.push(seen);
    const rule = this.#rules.find(
      (r) => r.times > 0 && r.method === seen.method && matches(r.path, path) && (!r.business || r.business === seen.business),
    );
    if (rule) {
      rule.times -= 1;
      if (rule.response) return rule.response;
      rule.reached();
      await rule.gate;
    }
    return this.#route(seen, segments);
  }

  #route({ method, business, path, query, body }, segments) {
    const b = this.business(business);
    const [kind, id, sub, ...more] = segments;
    if (more.length) return refuse(404, `no route ${method} ${path}`);
    const key = `${method} ${kind}${id === undefined ? '' : '/:id'}${sub ? `/${sub}` : ''}`;
    switch (key) {
      case 'GET settings':
        return ok({ currency: b.currency });
      case 'GET members':
        if (!DAY.test(query.today ?? '')) return refuse(422, 'today must be a date');
        return ok({ members: b.members.map((m) => this.#withRate(b, m, query.today)) });
      case 'GET rates':
        return ok({ rates: b.rates });
      case 'POST rates':
        return this.#addRate(b, body);
      case 'DELETE rates/:id':
        return this.#remove(b.rates, id, 'rate');
      case 'GET projects':
        return ok({ projects: b.projects });
      case 'POST projects':
      case 'PUT projects/:id':
        return this.#saveProject(b, id, body);
      case 'GET tasks':
        return ok({ tasks: b.tasks.map((t) => this.#listed(b, t)) });
      case 'POST tasks':
      case 'PUT tasks/:id':
        return this.#saveTask(b, id, body);
      case 'DELETE tasks/:id': {
        const task = b.tasks.find((t) => t.id === id);
        if (task?.logged_s > 0) return refuse(409, 'task has logged time');
        return this.#remove(b.tasks, id, 'task');
      }
      case 'GET tasks/:id/detail': {
        const task = b.tasks.find((t) => t.id === id);
        if (!task) return refuse(404, 'no such task');
        if (!/^-?\d+$/.test(query.tz ?? '')) return refuse(422, 'tz must be minutes');
        const detail = { stats: [], shot_total: 0, entries: [], screenshots: [], ...b.details[id] };
        return ok({ task: this.#listed(b, task), ...detail });
      }
      default:
        return refuse(404, `no route ${method} ${path}`);
    }
  }

  // The rate in force on `today`: the latest record starting on or before it.
  #withRate(b, member, today) {
    const current = b.rates
      .filter((r) => r.user_id === member.id && r.effective_from <= today)
      .sort((x, y) => (x.effective_from < y.effective_from ? 1 : -1))[0];
    return { ...member, rate_cents: current?.rate_cents ?? null, rate_currency: current?.currency ?? null };
  }

  #addRate(b, body) {
    if (!b.members.some((m) => m.id === body?.user_id)) return refuse(422, 'unknown member');
    if (!Number.isSafeInteger(body.rate_cents) || body.rate_cents < 0) return refuse(422, 'bad rate');
    if (typeof body.currency !== 'string' || !/^[A-Z]{3}$/.test(body.currency)) return refuse(422, 'bad currency');
    if (!DAY.test(body.effective_from ?? '')) return refuse(422, 'bad start date');
    const rate = { id: `r${this.#next++}`, ...pick(body, ['user_id', 'rate_cents', 'currency', 'effective_from']) };
    b.rates.push(rate);
    return { status: 201, json: rate };
  }

  #saveProject(b, id, body) {
    if (typeof body?.name !== 'string' || !body.name.trim()) return refuse(422, 'name is required');
    if (body.rate_cents !== null && !(Number.isSafeInteger(body.rate_cents) && body.rate_cents >= 0))
      return refuse(422, 'bad rate');
    if (!Array.isArray(body.member_ids)) return refuse(422, 'member_ids must be a list');
    const fields = pick(body, ['name', 'billable', 'rate_cents', 'rate_overrides_members', 'archived', 'restricted', 'member_ids']);
    return this.#upsert(b.projects, id, 'p', fields, 'project');
  }

  #saveTask(b, id, body) {
    if (typeof body?.title !== 'string' || !body.title.trim()) return refuse(422, 'title is required');
    const project = body.project_id ? b.projects.find((p) => p.id === body.project_id) : null;
    if (body.project_id && !project) return refuse(422, 'unknown project');
    const assignee = body.assignee_id === null ? null : b.members.find((m) => m.id === body.assignee_id);
    if (assignee === undefined) return refuse(422, 'unknown assignee');
    if (project?.restricted && assignee && assignee.role !== 'owner' && !project.member_ids.includes(assignee.id)) {
      const saved = b.tasks.find((t) => t.id === id);
      if (saved?.assignee_id !== assignee.id) return refuse(422, 'assignee is not on this project');
    }
    if (!['open', 'done'].includes(body.status)) return refuse(422, 'bad status');
    const fields = pick(body, ['title', 'project_id', 'assignee_id', 'status']);
    return this.#upsert(b.tasks, id, 't', id ? fields : { ...fields, logged_s: 0 }, 'task');
  }

  #upsert(list, id, prefix, fields, what) {
    if (id === undefined) {
      const made = { id: `${prefix}${this.#next++}`, ...fields };
      list.push(made);
      return { status: 201, json: made };
    }
    const held = list.find((x) => x.id === id);
    if (!held) return refuse(404, `no such ${what}`);
    Object.assign(held, fields);
    return ok(held);
  }

  #remove(list, id, what) {
    const at = list.findIndex((x) => x.id === id);
    if (at < 0) return refuse(404, `no such ${what}`);
    list.splice(at, 1);
    // As the service does: 204 and no body.
    return { status: 204, body: '' };
  }

  #listed(b, task) {
    const project = b.projects.find((p) => p.id === task.project_id);
    const assignee = b.members.find((m) => m.id === task.assignee_id);
    return {
      project_id: null,
      assignee_id: null,
      logged_s: 0,
      status: 'open',
      ...task,
      project_name: project?.name ?? '',
      assignee_name: assignee?.name ?? '',
    };
  }
}

function matches(pattern, path) {
  return pattern instanceof RegExp ? pattern.test(path) : pattern === path;
}

function pick(body, keys) {
  return Object.fromEntries(keys.filter((k) => k in body).map((k) => [k, body[k]]));
}
