import type { ArgsOf, CallAnswer, Commands, ShellOperations } from './commands';
import { logger } from './logger';
import { nativeBridge } from './native';

// Every own command of the process goes through here, so each call is logged with its duration.
export async function invokeCommand<K extends keyof Commands>(cmd: K, ...[args]: ArgsOf<K>): Promise<CallAnswer<K>> {
  const started = performance.now();
  try {
    const answer = (await nativeBridge().invoke(cmd, args ?? {})) as CallAnswer<K>;
    logger.info('invoke', { cmd, ms: Math.round(performance.now() - started) });
    return answer;
  } catch (err) {
    logger.warn('invoke failed', { cmd, ms: Math.round(performance.now() - started), err: String(err) });
    throw err;
  }
}

// One operation of the desktop shell (its window, dialogs, updater), unlogged as before.
export async function invokeShell<K extends keyof ShellOperations>(op: K, ...[args]: ArgsOf<K>): Promise<CallAnswer<K>> {
  return (await nativeBridge().invoke(op, args)) as CallAnswer<K>;
}
