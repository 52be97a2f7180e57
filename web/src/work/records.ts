// The work service's records as the interface reads them, and the timer's own stored shapes.
export type WorkTask = {
  id: string;
  title: string;
  status: string;
  assignee_id?: string | null;
  assignee_name?: string | null;
  created_by?: string | null;
  project_id?: string | null;
  project_name?: string | null;
  logged_s?: number;
};

export type WorkProject = { id: string; name: string };

export type WorkBilling = {
  business_name?: string;
  currency?: string;
  rate_cents?: number | null;
  rate_currency?: string;
  my_details?: string | null;
};

export type WorkContext = {
  user_id: string;
  business_id: string;
  role: string;
  tasks: WorkTask[];
  projects: WorkProject[];
  billing?: WorkBilling | null;
};

export type TimeEntry = {
  id: string;
  day: string;
  task_id: string;
  task_title: string;
  project_name?: string | null;
  note?: string | null;
  source?: string | null;
  duration_s: number;
  invoice_id?: string | null;
};

export type StoredTimer = {
  taskId: string;
  title: string;
  project: string | null;
  startedAt: number;
  clientUuid: string;
  stopRequestedAt?: number;
};

export type QueuedEntry = {
  task_id: string;
  day: string;
  duration_s: number;
  source: 'timer';
  started_at: string;
  ended_at: string;
  client_uuid: string;
  note: string;
};

export type RejectedEntry = { entry: QueuedEntry; error: string };

// Open tasks assigned to the user, or unassigned ones the user created.
export function myOpenTasks(ctx: WorkContext | null): WorkTask[] {
  if (!ctx) return [];
  return (Array.isArray(ctx.tasks) ? ctx.tasks : []).filter(
    (t) =>
      t.status === 'open' &&
      (t.assignee_id === ctx.user_id || (!t.assignee_id && t.created_by === ctx.user_id)),
  );
}
