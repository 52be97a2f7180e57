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
