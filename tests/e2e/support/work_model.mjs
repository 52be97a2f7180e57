// The work service ("/v1/work/") as a small in-memory model behind the fake service: tests seed
// its tasks, entries and invoices, read back what the page posted, and script failures (a dropped
// connection, a permanent refusal, a delayed answer) per request or for a while (offline).
import { randomUUID } from 'node:crypto';
import { USER_ID } from './profile.mjs';

const METHODS = ['GET', 'POST', 'PUT', 'PATCH', 'DELETE'];
// The service answers a delete with 204 and no body.
const NO_CONTENT = { status: 204, body: '' };
const queryOf = (request) => Object.fromEntries(Array.isArray(request.query) ? request.query : Object.entries(request.query ?? {}));

export class WorkModel {
  constructor({ businessId, role = 'employee', userId = USER_ID } = {}) {
    this.ctx = { user_id: userId, business_id: businessId, role, tasks: [], projects: [], billing: null };
    this.entries = [];
    this.invoices = [];
    this.posted = []; // every time entry the page posted, in order
    this.offline = false; // drop every request while set
    this.scripted = []; // { method, path, response } used once, first match wins
  }

  // Registers the model with the fake service of `h`.
  install(service) {
    return WorkModel.installAll(service, [this]);
  }

  // Several workspaces on one service: each request goes to the model of its `business_id`.
  static async installAll(service, models) {
    const modelOf = (request) => models.find((m) => m.ctx.business_id === queryOf(request).business_id) ?? models[0];
    for (const method of METHODS) {
      await service.handle(method, { prefix: '/v1/work/' }, (request) => modelOf(request).answer(request));
    }
  }

  task(title, fields = {}) {
    const task = {
      id: randomUUID(),
      title,
      status: 'open',
      assignee_id: this.ctx.user_id,
      assignee_name: 'Me',
      created_by: this.ctx.user_id,
      project_id: '',
      project_name: '',
      logged_s: 0,
      ...fields,
    };
    this.ctx.tasks.push(task);
    return task;
  }

  // The next request to `method` `sub` (the part after "/v1/work/") fails or waits.
  dropNext(method, sub) {
    this.scripted.push({ method, sub, response: { dropped: true } });
  }
  refuseNext(method, sub, status = 422, error = 'refused by the model') {
    this.scripted.push({ method, sub, response: { status, json: { error } } });
  }
  delayNext(method, sub, ms) {
    this.scripted.push({ method, sub, delay_ms: ms });
  }

  answer(request) {
    if (this.offline) return { dropped: true };
    const sub = request.path.slice('/v1/work/'.length);
    const at = this.scripted.findIndex((s) => s.method === request.method && s.sub === sub);
    const scripted = at === -1 ? null : this.scripted.splice(at, 1)[0];
    if (scripted?.response) return scripted.response;
    const body = request.body ? JSON.parse(request.body) : null;
    const query = queryOf(request);
    const reply = this.route(request.method, sub, body, query);
    return scripted?.delay_ms ? { ...reply, delay_ms: scripted.delay_ms } : reply;
  }

  route(method, sub, body, query) {
    const ok = (json = {}) => ({ status: 200, json });
    const [head, id] = sub.split('/');
    if (query.business_id !== this.ctx.business_id) return { status: 403, json: { error: 'not a member' } };
    if (method === 'GET' && sub === 'context') return ok(this.ctx);
    if (head === 'entries') return this.#entries(method, id, body, query, ok);
    if (head === 'tasks' && method === 'POST') {
      const project = this.ctx.projects.find((p) => p.id === body.project_id);
      return ok({ id: this.task(body.title, { project_id: body.project_id, project_name: project?.name ?? '' }).id });
    }
    if (head === 'tasks' && method === 'PUT') {
      const task = this.ctx.tasks.find((t) => t.id === id);
      if (!task) return { status: 404, json: { error: 'no such task' } };
      Object.assign(task, { title: body.title, status: body.status, project_id: body.project_id });
      return ok(task);
    }
    if (head === 'invoices') return this.#invoices(method, id, body, ok);
    if (method === 'PUT' && sub === 'billing-details') {
      this.ctx.billing = { ...this.ctx.billing, my_details: body.billing_details };
      return ok();
    }
    return { status: 404, json: { error: `no route ${method} ${sub}` } };
  }

  #entries(method, id, body, query, ok) {
    if (method === 'GET') {
      return ok({ entries: this.entries.filter((e) => e.day >= query.from && e.day <= query.to) });
    }
    if (method === 'POST') {
      this.posted.push(body);
      if (body.client_uuid && this.entries.some((e) => e.client_uuid === body.client_uuid)) return ok();
      const task = this.ctx.tasks.find((t) => t.id === body.task_id);
      if (!task) return { status: 422, json: { error: 'unknown task' } };
      this.entries.push({ ...body, id: randomUUID(), task_title: task.title, project_name: task.project_name, source: body.source ?? 'manual', invoice_id: null });
      task.logged_s += body.duration_s;
      return ok();
    }
    const entry = this.entries.find((e) => e.id === id);
    if (!entry) return { status: 404, json: { error: 'no such entry' } };
    // A task's logged total follows its entries.
    const taskOf = (e) => this.ctx.tasks.find((t) => t.id === e.task_id) ?? { logged_s: 0 };
    taskOf(entry).logged_s -= entry.duration_s;
    if (method === 'DELETE') {
      this.entries.splice(this.entries.indexOf(entry), 1);
      return NO_CONTENT;
    }
    if (method === 'PUT') Object.assign(entry, body);
    taskOf(entry).logged_s += entry.duration_s;
    return ok();
  }

  #invoices(method, id, body, ok) {
    const unbilled = (from, to) => this.entries.filter((e) => !e.invoice_id && e.day >= from && e.day <= to);
    const rate = this.ctx.billing?.rate_cents ?? 0;
    const linesOf = (entries) =>
      entries.map((e) => ({ description: e.task_title, seconds: e.duration_s, rate_cents: rate, amount_cents: Math.round((e.duration_s * rate) / 3600) }));
    const currency = this.ctx.billing?.currency ?? 'USD';
    if (method === 'GET' && !id) return ok({ invoices: this.invoices });
    if (method === 'POST' && id === 'preview') {
      const lines = linesOf(unbilled(body.from, body.to));
      const subtotal = lines.reduce((s, l) => s + l.amount_cents, 0);
      return ok({
        lines,
        seconds: lines.reduce((s, l) => s + l.seconds, 0),
        total_cents: subtotal + Math.round((subtotal * body.tax_bp) / 10_000),
        currency,
        available_currencies: [currency],
        missing_rates: rate ? [] : lines,
      });
    }
    if (method === 'POST') {
      const billed = unbilled(body.from, body.to);
      const lines = linesOf(billed);
      const subtotal = lines.reduce((s, l) => s + l.amount_cents, 0);
      const tax = Math.round((subtotal * body.tax_bp) / 10_000);
      const invoice = {
        id: randomUUID(),
        number: `INV-${String(this.invoices.length + 1).padStart(4, '0')}`,
        period_from: body.from,
        period_to: body.to,
        issue_date: body.issue_date,
        due_date: body.due_date,
        status: 'draft',
        currency,
        lines,
        subtotal_cents: subtotal,
        tax_bp: body.tax_bp,
        tax_cents: tax,
        total_cents: subtotal + tax,
        notes: body.notes,
        user_name: 'Me',
        user_login: 'me',
        user_details: this.ctx.billing?.my_details ?? '',
        paid_at: null,
      };
      for (const e of billed) e.invoice_id = invoice.id;
      this.invoices.push(invoice);
      return ok({ id: invoice.id });
    }
    const invoice = this.invoices.find((i) => i.id === id);
    if (!invoice) return { status: 404, json: { error: 'no such invoice' } };
    if (method === 'GET') return ok({ invoice, to: { business_name: this.ctx.billing?.business_name ?? '', billing_details: 'Acme Ltd\nTax no. 123' } });
    if (method === 'PATCH') invoice.status = body.status;
    if (method === 'DELETE') {
      this.invoices.splice(this.invoices.indexOf(invoice), 1);
      for (const e of this.entries) if (e.invoice_id === id) e.invoice_id = null;
      return NO_CONTENT;
    }
    return ok();
  }
}
