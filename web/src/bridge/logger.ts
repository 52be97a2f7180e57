// The page's logger: console lines with a level prefix.
type Data = Record<string, unknown> | undefined;

export const logger = {
  debug(message: string, data?: Data) {
    console.debug(`[debug] ${message}`, data ?? '');
  },
  info(message: string, data?: Data) {
    console.info(`[info] ${message}`, data ?? '');
  },
  warn(message: string, data?: Data) {
    console.warn(`[warn] ${message}`, data ?? '');
  },
  error(message: string, error?: unknown, data?: Data) {
    console.error(`[error] ${message}`, error ?? '', data ?? '');
  },
};
