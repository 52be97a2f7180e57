import { logger } from './logger';
import { nativeBridge } from './native';

// Every own command of the process goes through here, so each call is logged with its duration.
export async function invokeCommand<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const started = performance.now();
  try {
    const answer = (await nativeBridge().invoke(cmd, args)) as T;
    logger.info('invoke', { cmd, ms: Math.round(performance.now() - started) });
    return answer;
  } catch (err) {
    logger.warn('invoke failed', { cmd, ms: Math.round(performance.now() - started), err: String(err) });
    throw err;
  }
}
