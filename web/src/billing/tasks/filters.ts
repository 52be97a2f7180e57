import type { BillingTask } from '../billingApi';

// Filter values: "all", "none" (no project / unassigned) or "id:" and an identifier, so no
// identifier from the service can be taken for one of the fixed choices.
export type TaskFilters = { status: 'open' | 'done' | 'all'; project: string; assignee: string };

export const INITIAL_FILTERS: TaskFilters = { status: 'open', project: 'all', assignee: 'all' };

export const idChoice = (id: string) => `id:${id}`;

function accepts(choice: string, value: string | null | undefined): boolean {
  if (choice === 'all') return true;
  if (choice === 'none') return !value;
  return !!value && choice === idChoice(value);
}

export function taskShown(task: BillingTask, f: TaskFilters): boolean {
  return (
    (f.status === 'all' || task.status === f.status) &&
    accepts(f.project, task.project_id) &&
    accepts(f.assignee, task.assignee_id)
  );
}
