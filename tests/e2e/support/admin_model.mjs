// An in-memory model of the hosted service's administration paths for the browser tests:
// businesses, today's roster, employee accounts, teams, the four employee reports and the
// screenshot list with real image bytes. Tests seed it, read what it was asked, and script
// per-request failures, delays and held answers. `install(h.service)` routes the paths to it.
import { randomUUID } from 'node:crypto';
import { solidPng } from './png.mjs';

const json = (status, body) => ({ status, json: body });
const refused = (status, error) => json(status, { error });
// The service answers Remove member and Delete team with 204 and no body.
const NO_CONTENT = { status: 204, body: '' };

function queryOf(request) {
  const out = {};
  const pairs = Array.isArray(request.query) ? request.query : Object.entries(request.query ?? {});
  for (const [name, value] of pairs) out[name] = value;
  return out;
}

function bodyOf(request) {
  try {
    return request.body ? JSON.parse(request.body) : null;
  } catch {
    return null;
  }
}

export class AdminModel {
  constructor() {
    this.businesses = [];
    this.rosters = new Map(); // business id → RosterEntry[]
    this.teams = new Map(); // business id → WorkspaceTeam[]
    this.reports = new Map(); // employee id → { activity, buckets, visits, screenshots }
    this.images = new Map(); // client uuid → { bytes, contentType }
    this.log = []; // { method, path, query, body }
    this.scripts = []; // { method, match, response?, delayMs?, gate?, times }
  }

  // --- seeding -------------------------------------------------------------------------------

  addBusiness(name, { id = randomUUID(), kind = 'team', roster = [] } = {}) {
    this.businesses.push({ id, name, kind });
    this.rosters.set(id, roster.map((e) => AdminModel.member(e)));
    this.teams.set(id, []);
    return id;
  }

  static member(fields = {}) {
    const id = fields.id ?? randomUUID();
    return {
      id,
      email: '',
      username: `user_${id.slice(0, 6)}`,
      display_name: 'Someone',
      role: 'employee',
      last_seen: null,
      active_today_s: 0,
      active_yesterday_s: 0,
      screenshots_today: 0,
      screenshots_yesterday: 0,
      focus_pct_today: null,
      ...fields,
      id,
    };
  }

  roster(businessId) {
    return this.rosters.get(businessId) ?? [];
  }

  addTeam(businessId, name, memberIds = [], id = randomUUID()) {
    const team = { id, name, member_ids: memberIds };
    this.teams.get(businessId).push(team);
    return team;
  }

  // Reports of one employee; `screenshots` entries may carry `bytes` and `content_type`, else
  // a PNG of `rgb` (or a default colour) is made.
  setReports(employeeId, { samples = [], breakdown = [], buckets = [], visits = [], screenshots = [] } = {}) {
    const metas = screenshots.map((s, i) => {
      const client_uuid = s.client_uuid ?? randomUUID();
      const bytes = s.bytes ?? solidPng(160, 100, s.rgb ?? [108 + ((i * 37) % 120), 92, 231 - ((i * 23) % 100)]);
      this.images.set(client_uuid, { bytes, contentType: s.content_type ?? 'image/png' });
      return {
        client_uuid,
        ts: s.ts,
        byte_size: bytes.length,
        width: s.width ?? 1280,
        height: s.height ?? 800,
        display_id: s.display_id ?? 0,
      };
    });
    this.reports.set(employeeId, { activity: { samples, breakdown }, buckets, visits, screenshots: metas });
  }

  // --- scripting -----------------------------------------------------------------------------

  // The next `times` requests matching (method, path regex, optional test of the request)
  // get `response` instead of the model's answer.
  fail(method, match, response, { times = 1, when } = {}) {
    this.scripts.push({ method, match, response, times, when });
  }

  // The next `times` matching requests are answered after `ms`.
  delay(method, match, ms, { times = 1, when } = {}) {
    this.scripts.push({ method, match, delayMs: ms, times, when });
  }

  // The next matching request waits until the test calls `release()`; `arrived` resolves when it came.
  hold(method, match, { when, response } = {}) {
    let release;
    let arrive;
    const gate = new Promise((resolve) => (release = resolve));
    const arrived = new Promise((resolve) => (arrive = resolve));
    this.scripts.push({ method, match, gate, arrive, response, times: 1, when });
    return { release, arrived };
  }

  requestsTo(method, match) {
    return this.log.filter((r) => r.method === method && match.test(r.path));
  }

  // --- serving -------------------------------------------------------------------------------

  async install(service) {
    await service.handle('GET', { prefix: '/v1/businesses/mine' }, (r) => this.#serve(r));
    await service.handle('GET', { prefix: '/v1/reports/employees' }, (r) => this.#serve(r));
    await service.handle('POST', '/v1/employees', (r) => this.#serve(r));
    await service.handle('GET', { prefix: '/v1/screenshots/' }, (r) => this.#serve(r));
    for (const method of ['GET', 'POST', 'PUT', 'PATCH', 'DELETE']) {
      await service.handle(method, { regex: '^/v1/businesses/[^/]+/(employees|teams)(/.*)?$' }, (r) => this.#serve(r));
    }
  }

  async #serve(request) {
    const entry = { method: request.method, path: request.path, query: queryOf(request), body: bodyOf(request) };
    this.log.push(entry);
    const script = this.scripts.find(
      (s) => s.times > 0 && s.method === entry.method && s.match.test(entry.path) && (!s.when || s.when(entry)),
    );
    if (script) {
      script.times--;
      if (script.gate) {
        script.arrive();
        await script.gate;
      }
      if (script.delayMs) await new Promise((resolve) => setTimeout(resolve, script.delayMs));
      if (script.response) return script.response;
    }
    return this.#answer(entry);
  }

  #answer({ method, path, query, body }) {
    let m;
    if (method === 'GET' && path === '/v1/businesses/mine') return json(200, { businesses: this.businesses });
    if (method === 'GET' && path === '/v1/reports/employees') {
      return json(200, { employees: this.roster(query.business_id) });
    }
    if ((m = /^\/v1\/reports\/employees\/([^/]+)\/(activity|keystrokes|browser|screenshots)$/.exec(path))) {
      return this.#report(m[1], m[2], query);
    }
    if (method === 'GET' && (m = /^\/v1\/screenshots\/([^/]+)$/.exec(path))) {
      const image = this.images.get(m[1]);
      if (!image) return refused(404, 'not_found');
      return { status: 200, body_base64: image.bytes.toString('base64'), content_type: image.contentType };
    }
    if (method === 'POST' && path === '/v1/employees') return this.#create(body);
    if ((m = /^\/v1\/businesses\/([^/]+)\/employees\/([^/]+)$/.exec(path))) return this.#member(method, m[1], m[2], body);
    if (method === 'GET' && (m = /^\/v1\/businesses\/([^/]+)\/employees$/.exec(path))) {
      const employees = this.roster(m[1]).map(({ id, display_name, username, email, role }) => ({ id, display_name, username, email, role }));
      return json(200, { employees });
    }
    if ((m = /^\/v1\/businesses\/([^/]+)\/teams(?:\/([^/]+))?$/.exec(path))) return this.#team(method, m[1], m[2], body);
    return refused(404, 'not_found');
  }

  #report(employeeId, kind, query) {
    const r = this.reports.get(employeeId) ?? { activity: { samples: [], breakdown: [] }, buckets: [], visits: [], screenshots: [] };
    const from = Number(query.from);
    const to = Number(query.to);
    const inside = (ts) => ts >= from && ts < to;
    if (kind === 'activity') return json(200, { samples: r.activity.samples.filter((s) => inside(s.ts)), breakdown: r.activity.breakdown });
    if (kind === 'keystrokes') return json(200, { buckets: r.buckets.filter((b) => inside(b.ts_bucket)) });
    if (kind === 'browser') return json(200, { visits: r.visits.filter((v) => inside(v.ts)) });
    const limit = Number(query.limit);
    const offset = Number(query.offset);
    const all = r.screenshots.filter((s) => inside(s.ts));
    return json(200, { screenshots: all.slice(offset, offset + limit), limit, offset });
  }

  #loginTaken(businessId, login, exceptId) {
    const lower = String(login).toLowerCase();
    return this.roster(businessId).some(
      (e) => e.id !== exceptId && (e.email.toLowerCase() === lower || e.username.toLowerCase() === lower),
    );
  }

  #create(body) {
    const roster = this.rosters.get(body?.business_id);
    if (!roster) return refused(404, 'business_not_found');
    const login = body.email ?? body.username;
    if (this.#loginTaken(body.business_id, login)) return refused(409, 'login_taken');
    const employee = AdminModel.member({
      display_name: body.display_name,
      email: body.email ?? '',
      username: body.username ?? '',
    });
    roster.push(employee);
    this.lastPassword = body.password;
    const { id, email, username, display_name } = employee;
    return json(201, { employee: { id, email, username, display_name } });
  }

  #member(method, businessId, employeeId, body) {
    const roster = this.rosters.get(businessId) ?? [];
    const index = roster.findIndex((e) => e.id === employeeId);
    if (index < 0) return refused(404, 'employee_not_found');
    if (method === 'DELETE') {
      roster.splice(index, 1);
      return NO_CONTENT;
    }
    if (method !== 'PATCH') return refused(405, 'method_not_allowed');
    const e = roster[index];
    const login = body.email || body.username;
    if (login && this.#loginTaken(businessId, login, employeeId)) return refused(409, 'login_taken');
    if (body.display_name !== undefined) e.display_name = body.display_name;
    if (body.email !== undefined) e.email = body.email;
    if (body.username !== undefined) e.username = body.username;
    const { id, email, username, display_name } = e;
    return json(200, { employee: { id, email, username, display_name } });
  }

  #team(method, businessId, teamId, body) {
    const teams = this.teams.get(businessId);
    if (!teams) return refused(404, 'business_not_found');
    if (method === 'GET' && !teamId) return json(200, { teams });
    const index = teams.findIndex((t) => t.id === teamId);
    if (method === 'DELETE') {
      if (index < 0) return refused(404, 'team_not_found');
      teams.splice(index, 1);
      return NO_CONTENT;
    }
    const name = body?.name;
    if (teams.some((t) => t.id !== teamId && t.name === name)) return refused(409, 'team_name_taken');
    const known = new Set(this.roster(businessId).filter((e) => e.role !== 'owner').map((e) => e.id));
    if (!(body?.member_ids ?? []).every((id) => known.has(id))) return refused(422, 'invalid_team_members');
    if (method === 'POST' && !teamId) {
      const team = { id: randomUUID(), name, member_ids: body.member_ids };
      teams.push(team);
      return json(201, team);
    }
    if (method === 'PUT' && index >= 0) {
      teams[index] = { id: teamId, name, member_ids: body.member_ids };
      return json(200, teams[index]);
    }
    return refused(404, 'team_not_found');
  }
}
