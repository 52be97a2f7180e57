import { invokeCommand } from '../bridge/invoke';

export type WorkMethod = 'GET' | 'PUT' | 'POST' | 'PATCH' | 'DELETE';
export type WorkOptions = { query?: Record<string, string>; body?: unknown };

let defaultBusinessId: string | null = null;

// The task timer sets this at every render: the workspace every work request is scoped to.
export function setDefaultBusinessId(id: string | null) {
  defaultBusinessId = id;
}

// The one request function of the work service; rejects with the command's error text unchanged.
export function workApi<T>(method: WorkMethod, subPath: string, options: WorkOptions = {}): Promise<T> {
  const query: Record<string, string> = defaultBusinessId ? { business_id: defaultBusinessId } : {};
  Object.assign(query, options.query ?? {});
  // The process forwards the service's answer as it came; each caller names its shape.
  return invokeCommand('work_request', {
    method,
    path: `/v1/work/${subPath}`,
    query,
    body: options.body ?? null,
  }) as Promise<T>;
}

// The text of a failure as the service or the process gave it.
export function failureText(failure: unknown): string {
  if (failure instanceof Error) return failure.message;
  return failure === null || failure === undefined ? '' : String(failure);
}
