import { invokeCommand } from '../bridge/invoke';
import type { ScreenshotMetaRow } from '../bridge/records';
import { answerWith } from '../bridge/serviceAnswer';

export type BillingMember = {
  id: string;
  name: string;
  login: string;
  role: string;
  rate_cents: number | null;
  rate_currency: string | null;
};

export type RateRecord = {
  id: string;
  user_id: string;
  rate_cents: number;
  currency: string | null;
  effective_from: string;
};

export type Project = {
  id?: string;
  name: string;
  billable: boolean;
  rate_cents: number | null;
  rate_overrides_members: boolean;
  archived: boolean;
  restricted: boolean;
  member_ids: string[];
};

export type BillingTask = {
  id: string;
  title: string;
  project_id: string | null;
  project_name: string;
  assignee_id: string | null;
  assignee_name: string;
  logged_s: number;
  status: string;
};

export type SavedTask = {
  id?: string;
  project_id: string;
  title: string;
  status: string;
  assignee_id: string | null;
};

export type MemberStat = {
  user_id: string;
  user_name: string;
  seconds: number;
  keystrokes: number;
  keystrokes_day: number;
  shots: number;
};

export type TimeEntry = {
  id: string;
  day: string;
  user_name: string;
  note: string;
  duration_s: number;
  started_at?: string | null;
  ended_at?: string | null;
  invoice_number?: string | null;
};

export type TaskDetail = {
  task: BillingTask;
  stats: MemberStat[];
  shot_total: number;
  entries: TimeEntry[];
  screenshots: ScreenshotMetaRow[];
};

type Method = 'GET' | 'PUT' | 'POST' | 'DELETE';

function request<T>(
  businessId: string,
  method: Method,
  path: string,
  query: Record<string, string> | null = null,
  body: unknown = null,
): Promise<T | null> {
  // The process forwards the service's answer as it came, null for a success with an empty body
  // (204); each caller names its shape.
  return invokeCommand('billing_request', { businessId, method, path, query, body }) as Promise<T | null>;
}

// A read: the answer must carry a value.
const read = async <T>(businessId: string, path: string, query: Record<string, string> | null = null) =>
  answerWith(await request<T>(businessId, 'GET', path, query));

// An identifier as one path segment, so no value from the service can reach another path.
const segment = (id: string) => encodeURIComponent(id);

const listOf = <T>(answer: unknown, key: string): T[] => {
  const list = (answer as Record<string, unknown>)[key];
  return Array.isArray(list) ? (list as T[]) : [];
};

// The workspace's billing API, one command call per operation.
export function billingApi(businessId: string) {
  return {
    settings: async () => {
      const answer = await read<{ currency?: unknown }>(businessId, 'settings');
      return { currency: typeof answer.currency === 'string' ? answer.currency : '' };
    },
    members: async (today: string) =>
      listOf<BillingMember>(await read(businessId, 'members', { today }), 'members'),
    rates: async () => listOf<RateRecord>(await read(businessId, 'rates'), 'rates'),
    setRate: (rate: Omit<RateRecord, 'id'>) => request<unknown>(businessId, 'POST', 'rates', null, rate),
    deleteRate: (id: string) => request<unknown>(businessId, 'DELETE', `rates/${segment(id)}`),
    projects: async () => listOf<Project>(await read(businessId, 'projects'), 'projects'),
    saveProject: (project: Project) =>
      project.id
        ? request<unknown>(businessId, 'PUT', `projects/${segment(project.id)}`, null, project)
        : request<unknown>(businessId, 'POST', 'projects', null, project),
    tasks: async () => listOf<BillingTask>(await read(businessId, 'tasks'), 'tasks'),
    saveTask: (task: SavedTask) =>
      task.id
        ? request<unknown>(businessId, 'PUT', `tasks/${segment(task.id)}`, null, task)
        : request<unknown>(businessId, 'POST', 'tasks', null, task),
    deleteTask: (id: string) => request<unknown>(businessId, 'DELETE', `tasks/${segment(id)}`),
    taskDetail: (id: string) =>
      read<TaskDetail>(businessId, `tasks/${segment(id)}/detail`, { tz: String(utcOffsetMinutes()) }),
  };
}

export type BillingApi = ReturnType<typeof billingApi>;

// Minutes the local time is ahead of UTC: 300 at UTC+5.
export function utcOffsetMinutes(date = new Date()): number {
  return -date.getTimezoneOffset() || 0;
}

export function utcDay(date = new Date()): string {
  return date.toISOString().slice(0, 10);
}

export function localDay(date = new Date()): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}
