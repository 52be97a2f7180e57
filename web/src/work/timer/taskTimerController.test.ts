import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type FakeBridge, installFakeBridge } from '../../bridge/fakeBridge';
import type { StoppedTaskCapture } from '../../bridge/records';
import type { QueuedEntry } from '../records';
import { type WorkFake, serveWork } from '../fakeWork';
import { readQueue, readTimer, timerKeys } from './storage';
import { type TaskTimerInputs, TaskTimerController } from './taskTimerController';

// The controller driven directly: no component, the fake bridge as the process and the work
// service, the page's clock faked.
let fake: FakeBridge;
let work: WorkFake;
let controllers: { controller: TaskTimerController; disconnect: () => void }[];
const T0 = Date.UTC(2026, 11, 14, 9, 0, 0);
const inputs: TaskTimerInputs = { identity: 'ana@example.com', enabled: true, businessId: 'b-1', userId: 'u-1' };
const keys = timerKeys('u-1', 'b-1');

const settle = async () => {
  for (let i = 0; i < 40; i++) await Promise.resolve();
};

// A page load: a controller of its own, connected, and its first reactions done.
async function load(given: TaskTimerInputs = inputs) {
  const controller = new TaskTimerController(given);
  controllers.push({ controller, disconnect: controller.connect() });
  await settle();
  return controller;
}

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const calls = (cmd: string) => fake.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
const posts = () =>
  work.requests.filter((r) => r.method === 'POST' && r.path === 'entries').map((r) => r.body as QueuedEntry);
const cleanUp = (business: string) => ({
  expectedUserId: 'u-1',
  expectedBusinessId: business,
  taskId: null,
  startedAtMs: null,
  stopRequestedAtMs: null,
});
const queued = (uuid: string): QueuedEntry => ({
  task_id: 't-1',
  day: '2026-12-14',
  duration_s: 120,
  source: 'timer',
  started_at: new Date(T0).toISOString(),
  ended_at: new Date(T0 + 120_000).toISOString(),
  client_uuid: uuid,
  note: '',
});

beforeEach(() => {
  vi.useFakeTimers({ now: T0 });
  localStorage.clear();
  controllers = [];
  fake = installFakeBridge({
    check_timer_start_permissions: () => ({ blockers: [], started_at_ms: null }),
    start_task_capture: () => ({ blockers: [], started_at_ms: Date.now() }),
    stop_task_capture: (args) => ({ ended_at_ms: args.stopRequestedAtMs ?? Date.now(), total_active_s: 90 }),
  });
  work = serveWork(fake);
});

afterEach(() => {
  for (const { disconnect } of controllers) disconnect();
  vi.useRealTimers();
});

describe('TaskTimerController', () => {
  it('starts, resumes from the first start after the page loads again, stops and sends the time', async () => {
    const first = await load();
    await first.start(first.view().ctx!.tasks[0]);
    expect(calls('start_task_capture')).toEqual([
      { expectedUserId: 'u-1', expectedBusinessId: 'b-1', taskId: 't-1', resumeStartedAtMs: null },
    ]);
    expect(first.view().timer).toMatchObject({ taskId: 't-1', startedAt: T0 });

    controllers.shift()!.disconnect();
    vi.setSystemTime(T0 + 600_000);
    const second = await load();
    expect(calls('start_task_capture').at(-1)).toMatchObject({ taskId: 't-1', resumeStartedAtMs: T0 });
    expect(calls('stop_task_capture')).toEqual([cleanUp('b-1')]); // only the first load had no run
    expect(calls('set_tray_tasks').at(-1)).toMatchObject({ timer: { task_id: 't-1', started_at_ms: T0 } });

    expect(await second.stop()).toBe(true);
    await settle();
    const stopped = { taskId: 't-1', startedAtMs: T0, stopRequestedAtMs: null };
    expect(calls('stop_task_capture').at(-1)).toMatchObject(stopped);
    const logged = { key: 'timer.logged', seconds: 90, task: 'Task t-1' };
    expect(second.view()).toMatchObject({ timer: null, notice: logged });
    expect(posts()).toEqual([expect.objectContaining({ task_id: 't-1', duration_s: 90 })]);
    expect(readQueue(keys.queue)).toEqual([]);
  });

  it('closes a stale gate once per key, again after disabling, and a start waits for it', async () => {
    const gate = deferred<StoppedTaskCapture>();
    fake.handlers.stop_task_capture = () => gate.promise;
    const c = await load();
    expect(calls('stop_task_capture')).toEqual([cleanUp('b-1')]);

    const starting = c.start(c.view().ctx!.tasks[0]);
    await settle();
    expect(calls('check_timer_start_permissions')).toHaveLength(1);
    expect(calls('start_task_capture')).toEqual([]);
    gate.resolve({ ended_at_ms: T0, total_active_s: 0 });
    await starting;
    expect(calls('start_task_capture')).toHaveLength(1);

    await c.stop();
    c.setInputs({ ...inputs });
    await settle();
    expect(calls('stop_task_capture')).toHaveLength(2); // the clean-up and the stop, no second clean-up
    c.setInputs({ ...inputs, enabled: false });
    await settle();
    c.setInputs(inputs);
    await settle();
    expect(calls('stop_task_capture').at(-1)).toEqual(cleanUp('b-1'));
    expect(calls('stop_task_capture')).toHaveLength(3);
  });

  it('a failed stop keeps the run, its stop time and the queue; the entry then goes up exactly once', async () => {
    localStorage.setItem(keys.queue, JSON.stringify([queued('A')]));
    work.fail.set('POST entries', ['network error: down']);
    const c = await load();
    await c.start(c.view().ctx!.tasks[0]);
    vi.setSystemTime(T0 + 300_000);
    fake.handlers.stop_task_capture = () => Promise.reject('network error: down');
    expect(await c.stop()).toBe(false);
    vi.setSystemTime(T0 + 600_000);
    expect(await c.stop()).toBe(false);
    expect(calls('stop_task_capture').at(-1)).toMatchObject({ startedAtMs: T0, stopRequestedAtMs: T0 + 300_000 });
    expect(readTimer(keys.timer)).toMatchObject({ startedAt: T0, stopRequestedAt: T0 + 300_000 });
    expect(c.view().error).toBe('');
    expect(readQueue(keys.queue).map((e) => e.client_uuid)).toEqual(['A']);

    // The upload is slow now: every reload meanwhile waits for the one flush.
    const upload = deferred<unknown>();
    const serve = fake.handlers.work_request!;
    fake.handlers.work_request = (args) =>
      args.method === 'POST' && posts().length === 1 ? (serve(args), upload.promise) : serve(args);
    fake.handlers.stop_task_capture = (args) => ({ ended_at_ms: args.stopRequestedAtMs ?? T0, total_active_s: 240 });
    vi.setSystemTime(T0 + 900_000);
    expect(await c.stop()).toBe(true);
    expect(calls('stop_task_capture').at(-1)).toMatchObject({ startedAtMs: T0, stopRequestedAtMs: T0 + 300_000 });
    const uuid = readQueue(keys.queue)[1].client_uuid;
    await settle(); // the reload after the stop is uploading the first entry
    window.dispatchEvent(new Event('focus'));
    await settle();
    void c.reload();
    await settle();
    upload.resolve({ ok: true });
    await settle();
    expect(posts().map((e) => e.client_uuid)).toEqual(['A', 'A', uuid]);
    expect(work.posted.map((e) => e.client_uuid)).toEqual(['A', uuid]);
    expect(readQueue(keys.queue)).toEqual([]);
    expect(c.view().error).toBeNull();
  });

  it('a new workspace gets every request and the tray, no late answer of the old one, and its own run', async () => {
    const c = await load();
    await c.start(c.view().ctx!.tasks[0]);
    const late = deferred<unknown>();
    const serve = fake.handlers.work_request!;
    const business = (args: Record<string, unknown>) => (args.query as { business_id?: string }).business_id;
    fake.handlers.work_request = (args) => (business(args) === 'b-1' ? late.promise : serve(args));
    void c.reload();
    await settle();

    work.ctx = { ...work.ctx, business_id: 'b-2' };
    const from = work.requests.length;
    c.setInputs({ ...inputs, businessId: 'b-2' });
    await settle();
    late.resolve(structuredClone({ ...work.ctx, business_id: 'b-1' }));
    await settle();
    const view = c.view();
    expect(view).toMatchObject({ businessId: 'b-2', timer: null, ctx: { business_id: 'b-2' } });
    expect(work.requests.slice(from).map((r) => r.query.business_id)).toEqual(['b-2', 'b-2']);
    expect(calls('stop_task_capture').at(-1)).toEqual(cleanUp('b-2'));
    expect(calls('set_tray_tasks').at(-1)).toMatchObject({ businessId: 'b-2', timer: null });
    expect(readTimer(keys.timer)).toMatchObject({ taskId: 't-1', startedAt: T0 });

    fake.handlers.work_request = serve;
    work.ctx = { ...work.ctx, business_id: 'b-1' };
    c.setInputs(inputs);
    await settle();
    expect(c.view()).toMatchObject({ businessId: 'b-1', timer: { taskId: 't-1', startedAt: T0 } });
  });

  it('a start refused while the tasks are read again stays said once they are read', async () => {
    const c = await load();
    const week = deferred<{ entries: [] }>();
    const serve = fake.handlers.work_request!;
    fake.handlers.work_request = (args) => (args.method === 'GET' && args.path === '/v1/work/entries' ? week.promise : serve(args));
    fake.handlers.start_task_capture = () => Promise.reject('invalid task ID');
    const reading = c.reload();
    await settle();
    await c.start(c.view().ctx!.tasks[0]);
    expect(c.view().error).toBe('invalid task ID');

    week.resolve({ entries: [] });
    await reading;
    expect(c.view().error).toBe('invalid task ID');
  });

  it('disconnected, follows neither the tray nor the window', async () => {
    const c = await load();
    const reads = work.requests.length;
    controllers.pop()!.disconnect();
    await settle();
    expect(fake.listeners('tray-task')).toBe(0);
    window.dispatchEvent(new Event('focus'));
    c.setInputs({ ...inputs, businessId: 'b-2' });
    await settle();
    expect(work.requests.length).toBe(reads);
    expect(calls('start_task_capture')).toEqual([]);
  });
});
