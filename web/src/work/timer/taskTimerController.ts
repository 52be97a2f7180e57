// The task timer of a task-timer workspace: the protocol between this page and the process.
//
// - The page owns the run: it is stored per (user, workspace) in local storage, so it outlives a
//   restart of either side. The process owns a gate that lets capture run for one task.
// - Start: check_timer_start_permissions, then start_task_capture opens the gate and the page
//   stores the run. A start whose answer arrives after its place was lost closes the gate again.
// - Stop: write the stop time into the stored run first, wait for a pending start, then
//   stop_task_capture closes the gate and answers the active seconds. A run of a minute or more
//   goes into the queue and the stored run is removed. A failed stop keeps the run and its stop
//   time, so the next stop or the next load finishes it with that same time.
// - Resume: a stored run found under the current key re-opens the gate from its first start;
//   when that is refused the run is stopped. Once per run.
// - Clean-up: a key without a stored run closes any gate the process may still hold (a lost
//   answer, cleared storage), once per key; a start waits for it.
// - Reload: the work context, then one flush of the queue (one entry at a time, oldest first,
//   one flush per queue at a time), then the week's entries.
// - Tray: the process's menu mirrors my open tasks and the run, and its start and stop come back
//   as "tray-task" events.
//
// Every operation remembers the selection it began under and applies nothing once that changed.
// The page's side of the protocol reacts to changes (`sync`), while the controller is connected.
import type { TrayMirror } from '../../bridge/commands';
import { errorText } from '../../bridge/errorText';
import { invokeCommand } from '../../bridge/invoke';
import type { StoppedTaskCapture, TimerStartBlocker } from '../../bridge/records';
import { answerWith } from '../../bridge/serviceAnswer';
import { listen } from '../../bridge/window';
import { localDay, mondayOf } from '../dates';
import type { StoredTimer, TimeEntry, WorkContext, WorkTask } from '../records';
import { workApi } from '../workApi';
import { MIN_LOGGED_S, loggedSeconds, newUuid, timerEntry } from './entry';
import { flushQueue } from './flush';
import { migrateLegacy } from './legacy';
import {
  type TimerKeys,
  appendToQueue,
  dismissRejection,
  readTimer,
  removeKey,
  shownRejection,
  timerKeys,
  writeJson,
} from './storage';
import { trayMirror } from './trayMirror';

export type TimerNotice = { key: 'timer.logged' | 'timer.tooShort'; seconds?: number; task?: string };

export type PermissionRequest = {
  selection: string;
  task: WorkTask;
  blockers: TimerStartBlocker[] | null;
  checking: boolean;
};

// `businessId` is the workspace every work request of the timer and its screens goes to.
export type TaskTimerInputs = { identity: string; enabled: boolean; businessId: string | null; userId: string };

export type TaskTimer = {
  businessId: string | null;
  ctx: WorkContext | null;
  entries: TimeEntry[];
  timer: StoredTimer | null;
  error: string | null;
  dismissRejected: (() => void) | null;
  notice: TimerNotice | null;
  start: (task: WorkTask, fromTray?: boolean) => Promise<void>;
  stop: () => Promise<boolean>;
  setStatus: (task: WorkTask, status: string) => Promise<void>;
  reload: () => Promise<void>;
  permissionRequest: PermissionRequest | null;
  closePermissions: () => void;
  retryStart: () => Promise<void>;
  recheckPermissions: () => Promise<void>;
};

type Loaded = { selection: string; ctx: WorkContext; entries: TimeEntry[] };
type Ids = { expectedUserId: string | null; expectedBusinessId: string | null };
// What an operation needs of the moment it began: the selection, the storage keys and the ids.
type Place = { selection: string; keys: TimerKeys; ids: Ids };
// Where the inputs and the loaded context put the timer.
type Where = {
  selection: string;
  ctx: WorkContext | null;
  workingUser: string | null;
  workingBusiness: string | null;
  keys: TimerKeys;
  timerKey: string | null;
};
type TrayTaskEvent = { action?: string; task_id?: string };

const NO_STOP = { taskId: null, startedAtMs: null, stopRequestedAtMs: null };
const ignore = () => undefined;
const runIdOf = (key: string, timer: StoredTimer) => `${key}:${timer.taskId}:${timer.startedAt}`;

export class TaskTimerController {
  private inputs: TaskTimerInputs;
  private loaded: Loaded | null = null;
  private error: { selection: string; message: string } | null = null;
  private notice: { key: string; notice: TimerNotice } | null = null;
  private permission: PermissionRequest | null = null;
  private reloadSeq = 0;
  private readonly flushes = new Map<string, Promise<number>>();
  private readonly stopping = new Set<string>();
  private pendingStart: Promise<unknown> | null = null;
  private pendingCleanup: Promise<unknown> | null = null;
  private lastCleaned: string | null = null;
  private lastResumed: string | null = null;
  private resumedRun: string | null = null;

  private version = 0;
  private readonly listeners = new Set<() => void>();
  private connected = false;
  private syncQueued = false;
  private reloadedFor: string | null = null;
  private mirrorSent: { text: string; resumedRun: string | null } | null = null;
  private followingWindow = false;

  constructor(inputs: TaskTimerInputs) {
    this.inputs = { ...inputs };
  }

  // A new workspace, user or enabled flag; the reactions follow once the caller is done.
  setInputs(inputs: TaskTimerInputs) {
    const now = this.inputs;
    if (
      now.identity === inputs.identity &&
      now.enabled === inputs.enabled &&
      now.businessId === inputs.businessId &&
      now.userId === inputs.userId
    ) {
      return;
    }
    this.inputs = { ...inputs };
    this.queueSync();
  }

  // Starts following the process and the window; answers the function that ends it.
  connect(): () => void {
    this.connected = true;
    this.sync();
    let unlisten: Promise<(() => Promise<void>) | undefined> | undefined;
    try {
      unlisten = listen<TrayTaskEvent>('tray-task', this.onTrayTask).catch(() => undefined);
    } catch {
      // no bridge: the tray cannot reach the page
    }
    return () => {
      this.connected = false;
      this.followWindow(false);
      this.reloadedFor = null;
      this.mirrorSent = null;
      void unlisten?.then((stop) => stop?.()).catch(ignore);
    };
  }

  subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  // Changes with every change of state, for useSyncExternalStore.
  getVersion = () => this.version;

  // What the screens see for `inputs` (by default the latest): stored values are read afresh.
  view(inputs: TaskTimerInputs = this.inputs): TaskTimer {
    const w = this.where(inputs);
    const { enabled } = inputs;
    const rejection = w.timerKey ? shownRejection(w.keys) : null;
    const ownError = this.error && this.error.selection === w.selection ? this.error.message : null;
    const permission = this.permission;
    return {
      businessId: inputs.businessId,
      ctx: enabled ? w.ctx : null,
      entries: enabled && w.ctx ? this.loaded!.entries : [],
      timer: w.timerKey ? readTimer(w.timerKey) : null,
      error: ownError ?? (rejection ? errorText(rejection.error, '') : null),
      dismissRejected: ownError === null && rejection ? () => this.dismissRejected(w.keys) : null,
      notice: this.notice && this.notice.key === w.timerKey ? this.notice.notice : null,
      start: this.start,
      stop: this.stop,
      setStatus: this.setStatus,
      reload: this.reload,
      permissionRequest: enabled && permission && permission.selection === w.selection ? permission : null,
      closePermissions: this.closePermissions,
      retryStart: this.retryStart,
      recheckPermissions: this.recheckPermissions,
    };
  }

  start = (task: WorkTask, fromTray = false) => this.attempt(task, true, fromTray);

  retryStart = async () => {
    const request = this.openRequest();
    if (request) await this.attempt(request.task, true, false);
  };

  recheckPermissions = async () => {
    const request = this.openRequest();
    if (request) await this.attempt(request.task, false, false);
  };

  closePermissions = () => this.setPermission(null);

  reload = async () => {
    const { enabled, identity, userId: user, businessId: business } = this.inputs;
    if (!enabled) return;
    const sel = this.where().selection;
    const seq = ++this.reloadSeq;
    const latest = () => this.isCurrent(sel) && this.reloadSeq === seq;
    // A load that succeeds clears the error that stood when it began, not one that came meanwhile
    // (a start refused while the week's entries were read).
    const standing = this.error;
    try {
      const contextQuery = { business_id: business ?? '', expected_user_id: user ?? '' };
      let answer = answerWith(await workApi<WorkContext>(business, 'GET', 'context', { query: contextQuery }));
      if (!latest() || (user && answer.user_id !== user)) return;
      const scoped = timerKeys(answer.user_id, answer.business_id);
      migrateLegacy(identity, answer, scoped);
      this.setContext(sel, answer);
      const query = { business_id: answer.business_id, expected_user_id: answer.user_id };
      const uploaded = await this.flushOnce(scoped, query, sel);
      if (!latest()) return;
      // The tasks' logged totals were read before the upload: read them again so they agree
      // with the week's entries.
      if (uploaded > 0) {
        const fresh = answerWith(await workApi<WorkContext>(business, 'GET', 'context', { query: contextQuery }));
        if (!latest()) return;
        if (fresh.user_id === answer.user_id && fresh.business_id === answer.business_id) answer = fresh;
      }
      const week = answerWith(
        await workApi<{ entries?: TimeEntry[] }>(answer.business_id, 'GET', 'entries', {
          query: { ...query, from: mondayOf(), to: localDay() },
        }),
      );
      if (!latest()) return;
      this.loaded = { selection: sel, ctx: answer, entries: Array.isArray(week?.entries) ? week.entries : [] };
      if (this.error === standing) this.error = null;
      this.changed();
    } catch (failure) {
      if (latest()) this.setError(sel, failure);
    }
  };

  stop = async (): Promise<boolean> => {
    this.setPermission(null);
    const at = this.place();
    if (!at) return true;
    const key = at.keys.timer;
    if (this.stopping.has(key)) return false;
    this.stopping.add(key);
    try {
      const stored = readTimer(key);
      if (!stored) {
        await invokeCommand('stop_task_capture', { ...at.ids, ...NO_STOP });
        return true;
      }
      const stopAt = stored.stopRequestedAt ?? Date.now();
      try {
        writeJson(key, { ...stored, stopRequestedAt: stopAt });
      } catch {
        // the stop goes on; a restart then stops at its own time
      }
      if (this.pendingStart) await this.pendingStart.catch(ignore);
      const stopped = await invokeCommand('stop_task_capture', {
        ...at.ids,
        taskId: stored.taskId,
        startedAtMs: stored.startedAt,
        stopRequestedAtMs: stored.stopRequestedAt ?? null,
      });
      this.finishStop(at, stored, stopped);
      return true;
    } catch (failure) {
      if (this.isCurrent(at.selection)) this.error = { selection: at.selection, message: errorText(failure, '') };
      this.changed();
      return false;
    } finally {
      this.stopping.delete(key);
    }
  };

  setStatus = async (task: WorkTask, status: string) => {
    const at = this.place();
    if (!at || !at.ids.expectedBusinessId || !at.ids.expectedUserId) return;
    try {
      await workApi(at.ids.expectedBusinessId, 'PUT', `tasks/${task.id}`, {
        query: { business_id: at.ids.expectedBusinessId, expected_user_id: at.ids.expectedUserId },
        body: { project_id: task.project_id ?? '', title: task.title, status },
      });
      if (this.isCurrent(at.selection)) await this.reload();
    } catch (failure) {
      if (this.isCurrent(at.selection)) this.setError(at.selection, failure);
    }
  };

  private where(inputs: TaskTimerInputs = this.inputs): Where {
    const { identity, enabled, businessId, userId } = inputs;
    const selection = JSON.stringify([userId || identity, businessId]);
    const ctx = this.loaded && this.loaded.selection === selection ? this.loaded.ctx : null;
    const workingUser = ctx ? ctx.user_id : userId || null;
    const workingBusiness = ctx ? ctx.business_id : businessId;
    const keys = timerKeys(workingUser, workingBusiness);
    const timerKey = enabled && workingBusiness ? keys.timer : null;
    return { selection, ctx, workingUser, workingBusiness, keys, timerKey };
  }

  private place(): Place | null {
    const w = this.where();
    if (!w.timerKey) return null;
    return {
      selection: w.selection,
      keys: w.keys,
      ids: { expectedUserId: w.workingUser, expectedBusinessId: w.workingBusiness },
    };
  }

  private isCurrent(selection: string) {
    return this.inputs.enabled && this.where().selection === selection;
  }

  private changed() {
    this.version += 1;
    for (const listener of [...this.listeners]) listener();
    this.queueSync();
  }

  private setPermission(request: PermissionRequest | null) {
    this.permission = request;
    this.changed();
  }

  private setError(selection: string, failure: unknown) {
    this.error = { selection, message: errorText(failure, '') };
    this.changed();
  }

  private setContext(selection: string, ctx: WorkContext) {
    const prev = this.loaded;
    const same =
      prev &&
      prev.selection === selection &&
      prev.ctx.business_id === ctx.business_id &&
      prev.ctx.user_id === ctx.user_id;
    this.loaded = { selection, ctx, entries: same ? prev.entries : [] };
    this.changed();
  }

  private dismissRejected(keys: TimerKeys) {
    try {
      dismissRejection(keys);
    } catch {
      // storage refused: the alert stays
    }
    this.changed();
  }

  private openRequest() {
    const request = this.permission;
    return request && request.selection === this.where().selection ? request : null;
  }

  // One upload of a queue at a time: a second reload waits for the running one.
  private flushOnce(keys: TimerKeys, query: { business_id: string; expected_user_id: string }, sel: string) {
    let flush = this.flushes.get(keys.queue);
    if (!flush) {
      flush = flushQueue(keys, query, () => this.isCurrent(sel), () => this.changed())
        .catch(() => 0)
        .finally(() => this.flushes.delete(keys.queue));
      this.flushes.set(keys.queue, flush);
    }
    return flush;
  }

  // Holds a start_task_capture call as the one a stop must wait for.
  private trackStart<T>(call: Promise<T>): Promise<T> {
    this.pendingStart = call;
    const settled = () => {
      if (this.pendingStart === call) this.pendingStart = null;
    };
    call.then(settled, settled);
    return call;
  }

  private finishStop(at: Place, stored: StoredTimer, stopped: StoppedTaskCapture) {
    const seconds = loggedSeconds(stopped, stored.startedAt);
    if (seconds >= MIN_LOGGED_S) appendToQueue(at.keys.queue, timerEntry(stored, stopped, seconds));
    removeKey(at.keys.timer);
    this.changed();
    if (!this.isCurrent(at.selection)) return;
    this.notice = {
      key: at.keys.timer,
      notice:
        seconds >= MIN_LOGGED_S ? { key: 'timer.logged', seconds, task: stored.title } : { key: 'timer.tooShort' },
    };
    this.changed();
    if (seconds >= MIN_LOGGED_S) void this.reload();
  }

  private async attempt(task: WorkTask, allowStart: boolean, fromTray: boolean) {
    const at = this.place();
    if (!at || this.pendingStart || readTimer(at.keys.timer)) return;
    const previous = this.permission?.selection === at.selection ? this.permission : null;
    if (previous?.checking) return;
    const blocked = previous?.blockers ?? null;
    const request: PermissionRequest = { selection: at.selection, task, blockers: blocked, checking: true };
    this.setPermission(request);
    const mine = () => this.isCurrent(at.selection) && this.permission === request;
    let blockers: TimerStartBlocker[];
    try {
      const check = await invokeCommand('check_timer_start_permissions', at.ids);
      blockers = Array.isArray(check?.blockers) ? check.blockers : ['policy_unavailable'];
    } catch {
      blockers = ['policy_unavailable'];
    }
    if (!mine()) return;
    if (blockers.length === 0 && allowStart) {
      const outcome = await this.openGate(at, task, mine);
      if (outcome === 'done' || !mine()) return;
      if (typeof outcome === 'object' && 'failure' in outcome) {
        this.permission = null;
        this.setError(at.selection, outcome.failure);
        if (fromTray) void invokeCommand('show_main_window').catch(ignore);
        return;
      }
      blockers = outcome.length === 0 ? ['policy_unavailable'] : outcome;
    }
    this.setPermission({ selection: at.selection, task, blockers, checking: false });
    if (fromTray && blockers.length > 0) void invokeCommand('show_main_window').catch(ignore);
  }

  // The start itself, after a clean check: 'done' with the run stored, else the blockers the
  // process answered, or the failure it named (an invalid task id, another timer).
  private async openGate(
    at: Place,
    task: WorkTask,
    mine: () => boolean,
  ): Promise<'done' | TimerStartBlocker[] | { failure: unknown }> {
    let blockers: TimerStartBlocker[] = [];
    let startedAt: number | null = null;
    let failure: { failure: unknown } | null = null;
    try {
      if (this.pendingCleanup) await this.pendingCleanup.catch(ignore);
      if (!mine()) return [];
      const answer = await this.trackStart(
        invokeCommand('start_task_capture', {
          ...at.ids,
          taskId: task.id,
          resumeStartedAtMs: null,
        }),
      );
      blockers = Array.isArray(answer?.blockers) ? answer.blockers : [];
      startedAt = typeof answer?.started_at_ms === 'number' ? answer.started_at_ms : null;
      if (startedAt !== null && mine()) {
        this.storeRun(at, task, startedAt);
        return 'done';
      }
    } catch (thrown) {
      failure = { failure: thrown };
    }
    if (startedAt !== null) {
      // The process opened its gate for a start that lost its place: close it again.
      await invokeCommand('stop_task_capture', {
        ...at.ids,
        taskId: task.id,
        startedAtMs: startedAt,
        stopRequestedAtMs: null,
      }).catch(ignore);
      if (!mine()) return [];
      if (blockers.length === 0) blockers = ['policy_unavailable'];
    }
    return failure ?? blockers;
  }

  // Throws when the storage refuses the write.
  private storeRun(at: Place, task: WorkTask, startedAt: number) {
    const run: StoredTimer = {
      taskId: task.id,
      title: task.title,
      project: task.project_name ?? null,
      startedAt,
      clientUuid: newUuid(),
    };
    writeJson(at.keys.timer, run);
    this.lastResumed = runIdOf(at.keys.timer, run);
    this.permission = null;
    this.notice = null;
    this.error = null;
    this.changed();
  }

  private queueSync() {
    if (this.syncQueued) return;
    this.syncQueued = true;
    queueMicrotask(() => {
      this.syncQueued = false;
      this.sync();
    });
  }

  // The page's reactions to a change, in this order: reload on enabling or a new selection,
  // follow the window while enabled, clean up a stale gate, resume a stored run, mirror the tray.
  private sync() {
    if (!this.connected) return;
    const { enabled } = this.inputs;
    const w = this.where();
    const reloadFor = enabled ? w.selection : null;
    if (reloadFor !== this.reloadedFor) {
      this.reloadedFor = reloadFor;
      if (reloadFor !== null) void this.reload();
    }
    this.followWindow(enabled);
    this.cleanUp(w.timerKey);
    this.resume(w.timerKey);
    this.mirror(w);
  }

  private readonly onWindowEvent = () => void this.reload();

  private followWindow(on: boolean) {
    if (on === this.followingWindow) return;
    this.followingWindow = on;
    const change = on ? window.addEventListener : window.removeEventListener;
    change.call(window, 'focus', this.onWindowEvent);
    change.call(window, 'online', this.onWindowEvent);
  }

  // A stale gate the process may hold for a key with no stored run is closed once per key.
  private cleanUp(timerKey: string | null) {
    if (!timerKey) {
      if (!this.inputs.enabled) this.lastCleaned = null;
      return;
    }
    if (this.lastCleaned === timerKey) return;
    this.lastCleaned = timerKey;
    const at = this.place();
    if (readTimer(timerKey) || !at) return;
    const call = invokeCommand('stop_task_capture', { ...at.ids, ...NO_STOP }).catch(ignore);
    this.pendingCleanup = call;
    void call.then(() => {
      if (this.pendingCleanup === call) this.pendingCleanup = null;
    });
  }

  // Resume a stored run once per run: re-open the process's gate from the first start, or stop it.
  private resume(timerKey: string | null) {
    const timer = timerKey ? readTimer(timerKey) : null;
    const runId = timer && timerKey ? runIdOf(timerKey, timer) : null;
    const at = this.place();
    if (!runId || !at || this.lastResumed === runId) return;
    this.lastResumed = runId;
    const stored = readTimer(at.keys.timer);
    if (!stored) return;
    if (stored.stopRequestedAt !== undefined && stored.stopRequestedAt !== null) {
      void this.stop();
      return;
    }
    void this.reopen(at, stored, runId);
  }

  private async reopen(at: Place, stored: StoredTimer, runId: string) {
    const sameRun = () =>
      this.isCurrent(at.selection) &&
      !this.stopping.has(at.keys.timer) &&
      readTimer(at.keys.timer)?.startedAt === stored.startedAt;
    try {
      const check = await invokeCommand('check_timer_start_permissions', at.ids);
      if (!sameRun()) return;
      if (Array.isArray(check?.blockers) && check.blockers.length === 0) {
        const answer = await this.trackStart(
          invokeCommand('start_task_capture', {
            ...at.ids,
            taskId: stored.taskId,
            resumeStartedAtMs: stored.startedAt,
          }),
        );
        if (typeof answer?.started_at_ms === 'number') {
          this.resumedRun = runId;
          this.changed();
          return;
        }
      }
    } catch {
      // a failed check or start ends the run below
    }
    if (sameRun()) void this.stop();
  }

  // Sends the mirror only when it changed, or when the process re-opened the run: the process
  // keeps a timer only for the run it has open, so a mirror sent before lost its timer there.
  private mirror(w: Where) {
    const timer = w.timerKey ? readTimer(w.timerKey) : null;
    const text = JSON.stringify(trayMirror(this.inputs.enabled, w.ctx, timer, w.workingUser, w.workingBusiness));
    const sent = this.mirrorSent;
    if (sent && sent.text === text && sent.resumedRun === this.resumedRun) return;
    this.mirrorSent = { text, resumedRun: this.resumedRun };
    invokeCommand('set_tray_tasks', JSON.parse(text) as TrayMirror).catch(ignore);
  }

  private readonly onTrayTask = (payload: TrayTaskEvent) => {
    if (!this.inputs.enabled) return;
    if (payload?.action === 'stop') {
      void this.stop();
      return;
    }
    if (payload?.action !== 'start' || !payload.task_id) return;
    const now = this.view();
    if (now.timer) return;
    const task = now.ctx?.tasks.find((t) => t.id === payload.task_id);
    if (task) void this.start(task, true);
  };
}
