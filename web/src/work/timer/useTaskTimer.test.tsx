import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { type FakeBridge, installFakeBridge } from '../../bridge/fakeBridge';
import type { TimerStartPermissions } from '../../bridge/records';
import type { QueuedEntry, StoredTimer } from '../records';
import { type WorkFake, serveWork, task } from '../fakeWork';
import { readQueue, readRejected, timerKeys } from './storage';
import { type TaskTimer, type TaskTimerInputs, useTaskTimer } from './useTaskTimer';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: HTMLElement;
let root: Root;
let fake: FakeBridge;
let work: WorkFake;
let tt: TaskTimer;
const keys = timerKeys('u-1', 'b-1');
const inputs: TaskTimerInputs = { identity: 'ana@example.com', enabled: true, businessId: 'b-1', userId: 'u-1' };

function Probe(props: TaskTimerInputs) {
  tt = useTaskTimer(props);
  return null;
}

const settle = () =>
  act(async () => {
    for (let i = 0; i < 20; i++) await Promise.resolve();
  });

async function mount(props: TaskTimerInputs = inputs) {
  await act(async () => root.render(<Probe {...props} />));
  await settle();
}

function deferred<T>() {
  let resolve!: (v: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

const entry = (uuid: string): QueuedEntry => ({
  task_id: 't-1',
  day: '2026-12-14',
  duration_s: 120,
  source: 'timer',
  started_at: '2026-12-14T09:00:00.000Z',
  ended_at: '2026-12-14T09:02:00.000Z',
  client_uuid: uuid,
  note: '',
});

beforeEach(() => {
  localStorage.clear();
  fake = installFakeBridge({
    check_timer_start_permissions: () => ({ blockers: [], started_at_ms: null }),
    start_task_capture: () => ({ blockers: [], started_at_ms: 1_000_000 }),
    stop_task_capture: () => ({ ended_at_ms: 1_000_000 + 90_000, total_active_s: 75 }),
  });
  work = serveWork(fake);
  host = document.body.appendChild(document.createElement('div'));
  root = createRoot(host);
});

afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

const calls = (cmd: string) => fake.calls.filter((c) => c.cmd === cmd).map((c) => c.args);

describe('useTaskTimer', () => {
  it('starts, mirrors to the tray with texts, stops and uploads the run', async () => {
    work.ctx.tasks = [task('t-1', { project_name: null, project_id: null })];
    await mount();
    expect(calls('stop_task_capture')).toEqual([
      { expectedUserId: 'u-1', expectedBusinessId: 'b-1', taskId: null, startedAtMs: null, stopRequestedAtMs: null },
    ]);
    await act(() => tt.start(tt.ctx!.tasks[0]));
    expect(tt.timer).toMatchObject({ taskId: 't-1', title: 'Task t-1', project: null, startedAt: 1_000_000 });
    expect(calls('set_tray_tasks').at(-1)).toEqual({
      tasks: [{ id: 't-1', title: 'Task t-1', project: '' }],
      userId: 'u-1',
      businessId: 'b-1',
      timer: { task_id: 't-1', title: 'Task t-1', started_at_ms: 1_000_000 },
    });
    const mirrors = calls('set_tray_tasks').length;
    await act(async () => root.render(<Probe {...inputs} />));
    expect(calls('set_tray_tasks').length).toBe(mirrors);

    const uuid = tt.timer!.clientUuid;
    await act(async () => expect(await tt.stop()).toBe(true));
    await settle();
    expect(tt.timer).toBeNull();
    expect(tt.notice).toEqual({ key: 'timer.logged', seconds: 75, task: 'Task t-1' });
    expect(work.posted).toEqual([
      expect.objectContaining({ task_id: 't-1', duration_s: 75, source: 'timer', client_uuid: uuid, note: '' }),
    ]);
    expect(work.posted[0].started_at).toBe(new Date(1_000_000).toISOString());
    expect(readQueue(keys.queue)).toEqual([]);
  });

  it.each([
    [59, 3_000_000, null],
    [60, 59_500, 60],
    [4000, 3_000_400, 3000],
    [200_000, 30 * 3600 * 1000, 86_400],
  ])('active %i s over %i ms queues %j s', async (active, span, logged) => {
    work.fail.set('POST entries', ['network error: down']);
    fake.handlers.stop_task_capture = () => ({ ended_at_ms: 1_000_000 + span, total_active_s: active });
    await mount();
    await act(() => tt.start(tt.ctx!.tasks[0]));
    await act(async () => void (await tt.stop()));
    await settle();
    expect(readQueue(keys.queue).map((e) => e.duration_s)).toEqual(logged === null ? [] : [logged]);
    expect(tt.notice?.key).toBe(logged === null ? 'timer.tooShort' : 'timer.logged');
  });

  it('sets a permanent refusal aside, keeps the queue offline, and lets the alert be dismissed', async () => {
    localStorage.setItem(keys.queue, JSON.stringify([entry('A'), entry('B'), entry('C')]));
    work.fail.set('POST entries', ['', 'rejected: backend returned 422 Unprocessable Entity: {"error":"task is closed"}']);
    await mount();
    expect(work.posted.map((e) => e.client_uuid)).toEqual(['A', 'C']);
    expect(readRejected(keys.rejected).map((r) => r.entry.client_uuid)).toEqual(['B']);
    expect(tt.error).toBe('task is closed');

    await act(async () => tt.dismissRejected!());
    expect(tt.error).toBeNull();
    expect(readRejected(keys.rejected)).toHaveLength(1);

    localStorage.setItem(keys.queue, JSON.stringify([entry('D'), entry('E')]));
    work.fail.set('POST entries', ['network error: connection refused']);
    await act(() => tt.reload());
    expect(readQueue(keys.queue).map((e) => e.client_uuid)).toEqual(['D', 'E']);
    expect(tt.error).toBeNull();

    work.fail.set('POST entries', ['rejected: backend returned 400 Bad Request']);
    await act(() => tt.reload());
    expect(readQueue(keys.queue).map((e) => e.client_uuid)).toEqual([]);
    expect(tt.error).toBe('rejected: backend returned 400 Bad Request');
    expect(tt.dismissRejected).not.toBeNull();
  });

  it('after an upload reads the tasks again, so their logged time agrees with the week', async () => {
    localStorage.setItem(keys.queue, JSON.stringify([entry('A')]));
    const serve = fake.handlers.work_request!;
    fake.handlers.work_request = (args) => {
      const answer = serve(args);
      if (args.method === 'POST') {
        work.ctx.tasks = [task('t-1', { logged_s: 120 })];
        work.entries.push({ id: 'e-1', task_id: 't-1', task_title: 'Task t-1', day: '2026-12-14', duration_s: 120 } as never);
      }
      return answer;
    };
    await mount();
    expect(tt.ctx!.tasks[0].logged_s).toBe(120);
    expect(tt.entries.map((e) => e.duration_s)).toEqual([120]);

    const contextReads = () => work.requests.filter((r) => r.path === 'context').length;
    const before = contextReads();
    await act(() => tt.reload());
    expect(contextReads() - before).toBe(1);
  });

  it('a failed context load shows the empty text for no network and keeps what was loaded', async () => {
    await mount();
    work.fail.set('GET context', ['network error: down']);
    await act(() => tt.reload());
    expect(tt.error).toBe('');
    expect(tt.ctx?.tasks[0].id).toBe('t-1');
  });

  it('resumes a stored run from its first start, and a stop during the resume waits for it', async () => {
    const stored: StoredTimer = { taskId: 't-1', title: 'Task t-1', project: 'Web', startedAt: 500_000, clientUuid: 'R' };
    localStorage.setItem(keys.timer, JSON.stringify(stored));
    const resumed = deferred<TimerStartPermissions>();
    fake.handlers.start_task_capture = () => resumed.promise;
    await mount();
    expect(calls('start_task_capture')).toEqual([
      { expectedUserId: 'u-1', expectedBusinessId: 'b-1', taskId: 't-1', resumeStartedAtMs: 500_000 },
    ]);
    expect(calls('stop_task_capture')).toEqual([]);
    let stopped: Promise<boolean>;
    await act(async () => {
      stopped = tt.stop();
    });
    await settle();
    expect(calls('stop_task_capture')).toEqual([]);
    await act(async () => resumed.resolve({ blockers: [], started_at_ms: 500_000 }));
    await act(async () => expect(await stopped).toBe(true));
    expect(calls('stop_task_capture')).toEqual([
      expect.objectContaining({ taskId: 't-1', startedAtMs: 500_000, stopRequestedAtMs: null }),
    ]);
    expect(JSON.parse(localStorage.getItem(keys.queue)!)[0]?.client_uuid ?? work.posted[0]?.client_uuid).toBe('R');
  });

  it('sends the tray its mirror again once the resume re-opened the run, as mirrors before it lost the timer', async () => {
    const stored: StoredTimer = { taskId: 't-1', title: 'Task t-1', project: 'Web', startedAt: 500_000, clientUuid: 'R' };
    localStorage.setItem(keys.timer, JSON.stringify(stored));
    const resumed = deferred<TimerStartPermissions>();
    fake.handlers.start_task_capture = () => resumed.promise;
    await mount();
    const before = calls('set_tray_tasks').length;
    expect(calls('set_tray_tasks').at(-1)).toMatchObject({ timer: { task_id: 't-1', started_at_ms: 500_000 } });
    await act(async () => resumed.resolve({ blockers: [], started_at_ms: 500_000 }));
    await settle();
    expect(calls('set_tray_tasks').length).toBe(before + 1);
    expect(calls('set_tray_tasks').at(-1)).toEqual(calls('set_tray_tasks')[before - 1]);
  });

  it('a stored stop request is finished at load with its own time, without a permission check', async () => {
    localStorage.setItem(
      keys.timer,
      JSON.stringify({ taskId: 't-1', title: 'T', project: null, startedAt: 1_000_000, clientUuid: 'S', stopRequestedAt: 1_090_000 }),
    );
    await mount();
    expect(calls('check_timer_start_permissions')).toEqual([]);
    expect(calls('stop_task_capture').at(-1)).toMatchObject({ startedAtMs: 1_000_000, stopRequestedAtMs: 1_090_000 });
    expect(tt.timer).toBeNull();
  });

  it('blockers open a request; closing it while the start is pending undoes the start', async () => {
    fake.handlers.check_timer_start_permissions = () => ({ blockers: ['screen_capture_consent'], started_at_ms: null });
    await mount();
    await act(() => tt.start(tt.ctx!.tasks[0], true));
    expect(tt.permissionRequest).toMatchObject({ blockers: ['screen_capture_consent'], checking: false });
    expect(calls('show_main_window')).toHaveLength(1);

    fake.handlers.check_timer_start_permissions = () => ({ blockers: [], started_at_ms: null });
    await act(() => tt.recheckPermissions());
    expect(tt.permissionRequest).toMatchObject({ blockers: [], checking: false });
    expect(calls('start_task_capture')).toEqual([]);

    const answer = deferred<TimerStartPermissions>();
    fake.handlers.start_task_capture = () => answer.promise;
    let retry: Promise<void>;
    await act(async () => {
      retry = tt.retryStart();
    });
    await settle();
    await act(async () => tt.closePermissions());
    await act(async () => answer.resolve({ blockers: [], started_at_ms: 2_000_000 }));
    await act(() => retry);
    expect(tt.timer).toBeNull();
    expect(calls('stop_task_capture').at(-1)).toMatchObject({ taskId: 't-1', startedAtMs: 2_000_000 });
  });

  it('two quick stops make one stop call; a failed stop keeps the run with its stop time', async () => {
    await mount();
    await act(() => tt.start(tt.ctx!.tasks[0]));
    const before = calls('stop_task_capture').length;
    fake.handlers.stop_task_capture = () => Promise.reject('session changed');
    let results: boolean[] = [];
    await act(async () => {
      results = await Promise.all([tt.stop(), tt.stop()]);
    });
    expect(results).toEqual([false, false]);
    expect(calls('stop_task_capture').length).toBe(before + 1);
    expect(tt.timer?.stopRequestedAt).toEqual(expect.any(Number));
    expect(tt.error).toBe('session changed');
  });

  it('follows the tray: start by id from the tray, stop whatever the id', async () => {
    await mount();
    await act(async () => fake.emit('tray-task', { action: 'start', task_id: 'nope' }));
    expect(calls('start_task_capture')).toEqual([]);
    await act(async () => fake.emit('tray-task', { action: 'start', task_id: 't-1' }));
    await settle();
    expect(tt.timer?.taskId).toBe('t-1');
    await act(async () => fake.emit('tray-task', { action: 'stop', task_id: '' }));
    await settle();
    expect(tt.timer).toBeNull();
  });

  it('while disabled holds nothing and mirrors an empty tray', async () => {
    await mount({ ...inputs, enabled: false });
    expect(calls('work_request')).toEqual([]);
    expect(calls('set_tray_tasks')).toEqual([{ tasks: [], userId: 'u-1', businessId: 'b-1', timer: null }]);
    expect(tt.ctx).toBeNull();
  });

  it('unmounted, follows neither the tray nor the window', async () => {
    await mount();
    expect(fake.listeners('tray-task')).toBe(1);
    act(() => root.unmount());
    await settle();
    const requests = calls('work_request').length;
    window.dispatchEvent(new Event('focus'));
    fake.emit('tray-task', { action: 'start', task_id: 't-1' });
    await settle();
    expect(fake.listeners('tray-task')).toBe(0);
    expect(calls('work_request').length).toBe(requests);
    root = createRoot(host);
  });

  it('keeps each workspace its own timer', async () => {
    await mount();
    await act(() => tt.start(tt.ctx!.tasks[0]));
    work.ctx = { ...work.ctx, business_id: 'b-2' };
    await mount({ ...inputs, businessId: 'b-2' });
    expect(tt.timer).toBeNull();
    work.ctx = { ...work.ctx, business_id: 'b-1' };
    await mount(inputs);
    expect(tt.timer?.taskId).toBe('t-1');
  });
});
