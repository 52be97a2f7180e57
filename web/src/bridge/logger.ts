import { addBreadcrumb, captureException } from './errorReporting';

// The page's logger: console lines with a level prefix, and breadcrumbs for the error reports
// (which keep only their category and level).
type Data = Record<string, unknown> | undefined;

export const logger = {
  debug(message: string, data?: Data) {
    console.debug(`[debug] ${message}`, data ?? '');
  },
  info(message: string, data?: Data) {
    console.info(`[info] ${message}`, data ?? '');
    addBreadcrumb('app', 'info');
  },
  warn(message: string, data?: Data) {
    console.warn(`[warn] ${message}`, data ?? '');
    addBreadcrumb('app', 'warning');
  },
  error(message: string, error?: unknown, data?: Data) {
    console.error(`[error] ${message}`, error ?? '', data ?? '');
    addBreadcrumb('app', 'error');
    if (error instanceof Error) captureException(error, data);
  },
};
