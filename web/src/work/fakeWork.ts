import type { FakeBridge } from '../bridge/fakeBridge';
import type { QueuedEntry, TimeEntry, WorkContext, WorkTask } from './records';

// For tests: a small work service behind the fake bridge's `work_request`, with scripted
// failures per "METHOD sub-path".
export type WorkFake = {
  ctx: WorkContext;
  entries: TimeEntry[];
  posted: QueuedEntry[];
  fail: Map<string, string[]>; // one per request in order; '' lets that request through
  requests: { method: string; path: string; query: Record<string, string>; body: unknown }[];
};

export function task(id: string, patch: Partial<WorkTask> = {}): WorkTask {
  return {
    id,
    title: `Task ${id}`,
    status: 'open',
    assignee_id: 'u-1',
    assignee_name: 'Ana',
    created_by: 'u-1',
    project_id: 'p-1',
    project_name: 'Web',
    logged_s: 0,
    ...patch,
  };
}

export function serveWork(fake: FakeBridge, ctx: Partial<WorkContext> = {}): WorkFake {
  const work: WorkFake = {
    ctx: { user_id: 'u-1', business_id: 'b-1', role: 'employee', tasks: [task('t-1')], projects: [], ...ctx },
    entries: [],
    posted: [],
    fail: new Map(),
    requests: [],
  };
  fake.handlers.work_request = (args) => {
    const method = String(args.method);
    const sub = String(args.path).replace('/v1/work/', '');
    work.requests.push({ method, path: sub, query: args.query as Record<string, string>, body: args.body });
    const failure = work.fail.get(`${method} ${sub}`)?.shift();
    if (failure) throw failure;
    if (method === 'GET' && sub === 'context') return structuredClone(work.ctx);
    if (method === 'GET' && sub === 'entries') return { entries: structuredClone(work.entries) };
    if (method === 'POST' && sub === 'entries') {
      work.posted.push(args.body as QueuedEntry);
      return { ok: true };
    }
    return {};
  };
  return work;
}
