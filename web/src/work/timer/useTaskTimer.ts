import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { errorText } from '../../bridge/errorText';
import { invokeCommand } from '../../bridge/invoke';
import type { TimerStartBlocker } from '../../bridge/records';
import { useProcessEvent } from '../../bridge/useProcessEvent';
import { localDay, mondayOf } from '../dates';
import type { StoredTimer, TimeEntry, WorkContext, WorkTask } from '../records';
import { setDefaultBusinessId, workApi } from '../workApi';
import { MIN_LOGGED_S, loggedSeconds, newUuid, timerEntry } from './entry';
import { flushQueue } from './flush';
import { migrateLegacy } from './legacy';
import { type TimerKeys, appendToQueue, dismissRejection, readTimer, removeKey, shownRejection, timerKeys, writeJson } from './storage';
import { useTrayMirror } from './useTrayMirror';

export type TimerNotice = { key: 'timer.logged' | 'timer.tooShort'; seconds?: number; task?: string };

export type PermissionRequest = {
  selection: string;
  task: WorkTask;
  blockers: TimerStartBlocker[] | null;
  checking: boolean;
};

export type TaskTimerInputs = { identity: string; enabled: boolean; businessId: string | null; userId: string };

export type TaskTimer = {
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

const NO_STOP = { taskId: null, startedAtMs: null, stopRequestedAtMs: null };
const ignore = () => undefined;

// The task timer of a task-timer workspace: its stored run, the start gate's request, the stop
// that queues the run's time, and the queue's uploads. The root holds exactly one.
export function useTaskTimer(inputs: TaskTimerInputs): TaskTimer {
  const { identity, enabled, businessId, userId } = inputs;
  const selection = JSON.stringify([userId || identity, businessId]);
  setDefaultBusinessId(businessId);

  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const [error, setError] = useState<{ selection: string; message: string } | null>(null);
  const [notice, setNotice] = useState<{ key: string; notice: TimerNotice } | null>(null);
  const [permission, setPermissionState] = useState<PermissionRequest | null>(null);
  const [, setWrites] = useState(0);
  const changed = useCallback(() => setWrites((n) => n + 1), []);

  const ctx = loaded && loaded.selection === selection ? loaded.ctx : null;
  const workingUser = ctx ? ctx.user_id : userId || null;
  const workingBusiness = ctx ? ctx.business_id : businessId;
  const keys = useMemo(() => timerKeys(workingUser, workingBusiness), [workingUser, workingBusiness]);
  const timerKey = enabled && workingBusiness ? keys.timer : null;
  const timer = timerKey ? readTimer(timerKey) : null;

  const place = useRef<Place | null>(null);
  place.current = timerKey
    ? { selection, keys, ids: { expectedUserId: workingUser, expectedBusinessId: workingBusiness } }
    : null;
  const live = useRef({ selection, enabled, identity, userId, businessId });
  live.current = { selection, enabled, identity, userId, businessId };
  const permissionRef = useRef<PermissionRequest | null>(null);
  const reloadSeq = useRef(0);
  const flushes = useRef(new Map<string, Promise<number>>());
  const stopping = useRef(new Set<string>());
  const pendingStart = useRef<Promise<unknown> | null>(null);
  const pendingCleanup = useRef<Promise<unknown> | null>(null);
  const lastCleaned = useRef<string | null>(null);
  const lastResumed = useRef<string | null>(null);

  const isCurrent = useCallback((sel: string) => live.current.enabled && live.current.selection === sel, []);
  const setPermission = useCallback((request: PermissionRequest | null) => {
    permissionRef.current = request;
    setPermissionState(request);
  }, []);

  // Holds a start_task_capture call as the one a stop must wait for.
  const trackStart = useCallback(<T,>(call: Promise<T>): Promise<T> => {
    pendingStart.current = call;
    const settled = () => {
      if (pendingStart.current === call) pendingStart.current = null;
    };
    call.then(settled, settled);
    return call;
  }, []);

  const reload = useCallback(async () => {
    const { selection: sel, enabled: on, identity: label, userId: user, businessId: business } = live.current;
    if (!on) return;
    const seq = ++reloadSeq.current;
    const latest = () => isCurrent(sel) && reloadSeq.current === seq;
    try {
      const contextQuery = { business_id: business ?? '', expected_user_id: user ?? '' };
      let answer = await workApi<WorkContext>('GET', 'context', { query: contextQuery });
      if (!latest() || (user && answer.user_id !== user)) return;
      const scoped = timerKeys(answer.user_id, answer.business_id);
      migrateLegacy(label, answer, scoped);
      setLoaded((prev) => ({
        selection: sel,
        ctx: answer,
        entries:
          prev && prev.selection === sel && prev.ctx.business_id === answer.business_id && prev.ctx.user_id === answer.user_id
            ? prev.entries
            : [],
      }));
      const query = { business_id: answer.business_id, expected_user_id: answer.user_id };
      let flush = flushes.current.get(scoped.queue);
      if (!flush) {
        flush = flushQueue(scoped, query, () => isCurrent(sel), changed)
          .catch(() => 0)
          .finally(() => flushes.current.delete(scoped.queue));
        flushes.current.set(scoped.queue, flush);
      }
      const uploaded = await flush;
      if (!latest()) return;
      // The tasks' logged totals were read before the upload: read them again so they agree
      // with the week's entries.
      if (uploaded > 0) {
        const fresh = await workApi<WorkContext>('GET', 'context', { query: contextQuery });
        if (!latest()) return;
        if (fresh.user_id === answer.user_id && fresh.business_id === answer.business_id) answer = fresh;
      }
      const week = await workApi<{ entries?: TimeEntry[] }>('GET', 'entries', {
        query: { ...query, from: mondayOf(), to: localDay() },
      });
      if (!latest()) return;
      setLoaded({ selection: sel, ctx: answer, entries: Array.isArray(week?.entries) ? week.entries : [] });
      setError(null);
    } catch (failure) {
      if (latest()) setError({ selection: sel, message: errorText(failure, '') });
    }
  }, [isCurrent, changed]);

  const stop = useCallback(async (): Promise<boolean> => {
    setPermission(null);
    const at = place.current;
    if (!at) return true;
    const key = at.keys.timer;
    if (stopping.current.has(key)) return false;
    stopping.current.add(key);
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
      if (pendingStart.current) await pendingStart.current.catch(ignore);
      const stopped = await invokeCommand('stop_task_capture', {
        ...at.ids,
        taskId: stored.taskId,
        startedAtMs: stored.startedAt,
        stopRequestedAtMs: stored.stopRequestedAt ?? null,
      });
      const seconds = loggedSeconds(stopped, stored.startedAt);
      if (seconds >= MIN_LOGGED_S) appendToQueue(at.keys.queue, timerEntry(stored, stopped, seconds));
      removeKey(key);
      changed();
      if (isCurrent(at.selection)) {
        setNotice({
          key,
          notice: seconds >= MIN_LOGGED_S ? { key: 'timer.logged', seconds, task: stored.title } : { key: 'timer.tooShort' },
        });
        if (seconds >= MIN_LOGGED_S) void reload();
      }
      return true;
    } catch (failure) {
      if (isCurrent(at.selection)) setError({ selection: at.selection, message: errorText(failure, '') });
      changed();
      return false;
    } finally {
      stopping.current.delete(key);
    }
  }, [setPermission, isCurrent, changed, reload]);

  const attempt = useCallback(
    async (task: WorkTask, allowStart: boolean, fromTray: boolean) => {
      const at = place.current;
      if (!at || pendingStart.current || readTimer(at.keys.timer)) return;
      const previous = permissionRef.current?.selection === at.selection ? permissionRef.current : null;
      if (previous?.checking) return;
      const request: PermissionRequest = { selection: at.selection, task, blockers: previous?.blockers ?? null, checking: true };
      setPermission(request);
      const mine = () => isCurrent(at.selection) && permissionRef.current === request;
      let blockers: TimerStartBlocker[];
      try {
        const check = await invokeCommand('check_timer_start_permissions', at.ids);
        blockers = Array.isArray(check?.blockers) ? check.blockers : ['policy_unavailable'];
      } catch {
        blockers = ['policy_unavailable'];
      }
      if (!mine()) return;
      if (blockers.length === 0 && allowStart) {
        let startedAt: number | null = null;
        let failure: { text: string } | null = null;
        try {
          if (pendingCleanup.current) await pendingCleanup.current.catch(ignore);
          if (!mine()) return;
          const answer = await trackStart(
            invokeCommand('start_task_capture', {
              ...at.ids,
              taskId: task.id,
              resumeStartedAtMs: null,
            }),
          );
          blockers = Array.isArray(answer?.blockers) ? answer.blockers : [];
          startedAt = typeof answer?.started_at_ms === 'number' ? answer.started_at_ms : null;
          if (startedAt !== null && mine()) {
            writeJson(at.keys.timer, {
              taskId: task.id,
              title: task.title,
              project: task.project_name ?? null,
              startedAt,
              clientUuid: newUuid(),
            } satisfies StoredTimer);
            lastResumed.current = `${at.keys.timer}:${task.id}:${startedAt}`;
            setPermission(null);
            setNotice(null);
            setError(null);
            changed();
            return;
          }
        } catch (thrown) {
          // The process named why it refused (an invalid task id, another timer): say that rather
          // than blame the workspace requirements.
          failure = { text: errorText(thrown, '') };
        }
        if (startedAt !== null) {
          // The process opened its gate for a start that lost its place: close it again.
          await invokeCommand('stop_task_capture', {
            ...at.ids,
            taskId: task.id,
            startedAtMs: startedAt,
            stopRequestedAtMs: null,
          }).catch(ignore);
          if (!mine()) return;
          if (blockers.length === 0) blockers = ['policy_unavailable'];
        }
        if (!mine()) return;
        if (failure) {
          setPermission(null);
          setError({ selection: at.selection, message: failure.text });
          if (fromTray) void invokeCommand('show_main_window').catch(ignore);
          return;
        }
        if (blockers.length === 0) blockers = ['policy_unavailable'];
      }
      setPermission({ selection: at.selection, task, blockers, checking: false });
      if (fromTray && blockers.length > 0) void invokeCommand('show_main_window').catch(ignore);
    },
    [isCurrent, setPermission, trackStart, changed],
  );

  const start = useCallback((task: WorkTask, fromTray = false) => attempt(task, true, fromTray), [attempt]);
  const openRequest = () => {
    const request = permissionRef.current;
    return request && request.selection === live.current.selection ? request : null;
  };
  const retryStart = useCallback(async () => {
    const request = openRequest();
    if (request) await attempt(request.task, true, false);
  }, [attempt]);
  const recheckPermissions = useCallback(async () => {
    const request = openRequest();
    if (request) await attempt(request.task, false, false);
  }, [attempt]);
  const closePermissions = useCallback(() => setPermission(null), [setPermission]);

  const setStatus = useCallback(
    async (task: WorkTask, status: string) => {
      const at = place.current;
      if (!at || !at.ids.expectedBusinessId || !at.ids.expectedUserId) return;
      try {
        await workApi('PUT', `tasks/${task.id}`, {
          query: { business_id: at.ids.expectedBusinessId, expected_user_id: at.ids.expectedUserId },
          body: { project_id: task.project_id ?? '', title: task.title, status },
        });
        if (isCurrent(at.selection)) await reload();
      } catch (failure) {
        if (isCurrent(at.selection)) setError({ selection: at.selection, message: errorText(failure, '') });
      }
    },
    [isCurrent, reload],
  );

  // Reload on enabling, on a new selection, and on focus or a regained network.
  useEffect(() => {
    if (enabled) void reload();
  }, [enabled, selection, reload]);
  useEffect(() => {
    if (!enabled) return;
    const again = () => void reload();
    window.addEventListener('focus', again);
    window.addEventListener('online', again);
    return () => {
      window.removeEventListener('focus', again);
      window.removeEventListener('online', again);
    };
  }, [enabled, reload]);

  // A stale gate the process may hold for a key with no stored run is closed once per key.
  useEffect(() => {
    if (!timerKey) {
      if (!enabled) lastCleaned.current = null;
      return;
    }
    if (lastCleaned.current === timerKey) return;
    lastCleaned.current = timerKey;
    if (readTimer(timerKey) || !place.current) return;
    const call = invokeCommand('stop_task_capture', { ...place.current.ids, ...NO_STOP }).catch(ignore);
    pendingCleanup.current = call;
    void call.then(() => {
      if (pendingCleanup.current === call) pendingCleanup.current = null;
    });
  }, [enabled, timerKey]);

  // Resume a stored run once per run: re-open the process's gate from the first start, or stop it.
  const runId = timer && timerKey ? `${timerKey}:${timer.taskId}:${timer.startedAt}` : null;
  const [resumedRun, setResumedRun] = useState<string | null>(null);
  useEffect(() => {
    const at = place.current;
    if (!runId || !at || lastResumed.current === runId) return;
    lastResumed.current = runId;
    const stored = readTimer(at.keys.timer);
    if (!stored) return;
    if (stored.stopRequestedAt !== undefined && stored.stopRequestedAt !== null) {
      void stop();
      return;
    }
    const sameRun = () =>
      isCurrent(at.selection) &&
      !stopping.current.has(at.keys.timer) &&
      readTimer(at.keys.timer)?.startedAt === stored.startedAt;
    void (async () => {
      try {
        const check = await invokeCommand('check_timer_start_permissions', at.ids);
        if (!sameRun()) return;
        if (Array.isArray(check?.blockers) && check.blockers.length === 0) {
          const answer = await trackStart(
            invokeCommand('start_task_capture', {
              ...at.ids,
              taskId: stored.taskId,
              resumeStartedAtMs: stored.startedAt,
            }),
          );
          if (typeof answer?.started_at_ms === 'number') {
            setResumedRun(runId);
            changed();
            return;
          }
        }
      } catch {
        // a failed check or start ends the run below
      }
      if (sameRun()) void stop();
    })();
  }, [runId, stop, isCurrent, trackStart, changed]);

  // A mirror sent before the resume re-opened the process's run lost its timer there: send it again.
  useTrayMirror(enabled, ctx, timerKey ? timer : null, workingUser, workingBusiness, resumedRun);

  const latest = useRef({ ctx, timer, start, stop });
  latest.current = { ctx, timer, start, stop };
  useProcessEvent<{ action?: string; task_id?: string }>('tray-task', (payload) => {
    if (!live.current.enabled) return;
    const now = latest.current;
    if (payload?.action === 'stop') {
      void now.stop();
    } else if (payload?.action === 'start' && payload.task_id && !now.timer) {
      const task = now.ctx?.tasks.find((t) => t.id === payload.task_id);
      if (task) void now.start(task, true);
    }
  });

  const rejection = timerKey ? shownRejection(keys) : null;
  const ownError = error && error.selection === selection ? error.message : null;
  return {
    ctx: enabled ? ctx : null,
    entries: enabled && ctx ? loaded!.entries : [],
    timer,
    error: ownError ?? (rejection ? errorText(rejection.error, '') : null),
    dismissRejected:
      ownError === null && rejection
        ? () => {
            try {
              dismissRejection(keys);
            } catch {
              // storage refused: the alert stays
            }
            changed();
          }
        : null,
    notice: notice && notice.key === timerKey ? notice.notice : null,
    start,
    stop,
    setStatus,
    reload,
    permissionRequest: enabled && permission && permission.selection === selection ? permission : null,
    closePermissions,
    retryStart,
    recheckPermissions,
  };
}
