import { useEffect } from 'react';
import type { TrayMirror } from '../../bridge/commands';
import { invokeCommand } from '../../bridge/invoke';
import type { TrayTask, TrayTimer } from '../../bridge/records';
import { type StoredTimer, type WorkContext, myOpenTasks } from '../records';

const text = (value: unknown) => (typeof value === 'string' ? value : '');

// What the tray menu shows: my open tasks and the running timer. The process needs texts
// throughout, so a task without project or title goes out with "".
export function trayMirror(
  enabled: boolean,
  ctx: WorkContext | null,
  timer: StoredTimer | null,
  userId: string | null,
  businessId: string | null,
) {
  const tasks: TrayTask[] = enabled
    ? myOpenTasks(ctx).map((t) => ({ id: t.id, title: text(t.title), project: text(t.project_name) }))
    : [];
  const shown: TrayTimer | null =
    enabled && timer ? { task_id: timer.taskId, title: text(timer.title), started_at_ms: timer.startedAt } : null;
  return { tasks, userId, businessId, timer: shown };
}

// Sends the mirror only when it changed, or when the process re-opened the run (`resumedRun`):
// the process keeps a timer only for the run it has open.
export function useTrayMirror(
  enabled: boolean,
  ctx: WorkContext | null,
  timer: StoredTimer | null,
  userId: string | null,
  businessId: string | null,
  resumedRun: string | null,
) {
  const mirror = JSON.stringify(trayMirror(enabled, ctx, timer, userId, businessId));
  useEffect(() => {
    invokeCommand('set_tray_tasks', JSON.parse(mirror) as TrayMirror).catch(() => undefined);
  }, [mirror, resumedRun]);
}
