import { invokeCommand } from '../bridge/invoke';

export type WorkMethod = 'GET' | 'PUT' | 'POST' | 'PATCH' | 'DELETE';
export type WorkOptions = { query?: Record<string, string>; body?: unknown };

// The one request function of the work service, scoped to the workspace `businessId` (none when
// null or empty; a query entry of the same name wins). Rejects with the command's error text unchanged.
// Resolves to null for a success with an empty body (204): a caller that reads the answer takes it
// through `answerWith`.
export function workApi<T>(
  businessId: string | null,
  method: WorkMethod,
  subPath: string,
  options: WorkOptions = {},
): Promise<T | null> {
  const query: Record<string, string> = businessId ? { business_id: businessId } : {};
  Object.assign(query, options.query ?? {});
  // The process forwards the service's answer as it came; each caller names its shape.
  return invokeCommand('work_request', {
    method,
    path: `/v1/work/${subPath}`,
    query,
    body: options.body ?? null,
  }) as Promise<T | null>;
}

// The text of a failure as the service or the process gave it.
export function failureText(failure: unknown): string {
  if (failure instanceof Error) return failure.message;
  return failure === null || failure === undefined ? '' : String(failure);
}
