import { logger } from './logger';
import { invokeShell } from './invoke';
import type { Update } from './records';
import { listen } from './window';

// The page's side of the shell's updater: the automatic check the root runs at start and when the
// window comes back, and the manual check of the settings screen, which reports its progress.

export type UpdateState =
  | { state: 'checking' }
  | { state: 'available'; version: string }
  | { state: 'downloading'; pct: number }
  | { state: 'ready'; version: string }
  | { state: 'uptodate' }
  | { state: 'error'; message: string };

type Report = (state: UpdateState) => void;

// Progress of a download as the shell sends it on this event; `data` carries the fields.
export const DOWNLOAD_EVENT = 'updater-download';
type DownloadEvent = {
  handle?: number | string;
  event: 'Started' | 'Progress' | 'Finished';
  data?: { contentLength?: number | null; chunkLength?: number };
};

const AUTO_SPACING_MS = 300_000;
const RESTART_NOW = 'Restart now';
const LATER = 'Later';

const held = { autoRunning: false, downloadedVersion: null as string | null, lastAutoCheck: 0 };

// For tests: the state lives as long as the page.
export function resetUpdaterState() {
  Object.assign(held, { autoRunning: false, downloadedVersion: null, lastAutoCheck: 0 });
}

function errText(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

async function check(): Promise<Update | null> {
  const answer = await invokeShell('plugin:updater|check');
  return answer && typeof answer.version === 'string' ? answer : null;
}

// A download longer than announced still reads 100 % at most.
export function percentOf(received: number, total: number): number {
  if (total <= 0) return 0;
  return Math.min(100, Math.max(0, Math.round((received / total) * 100)));
}

export async function downloadUpdate(update: Update, report?: Report): Promise<void> {
  let received = 0;
  let total = 0;
  report?.({ state: 'downloading', pct: 0 });
  const unlisten = await listen<DownloadEvent>(DOWNLOAD_EVENT, (message) => {
    if (message.handle !== undefined && message.handle !== update.handle) return;
    if (message.event === 'Started') {
      const length = message.data?.contentLength;
      total = typeof length === 'number' && length > 0 ? length : 0;
    } else if (message.event === 'Progress') {
      received += Number(message.data?.chunkLength) || 0;
      report?.({ state: 'downloading', pct: percentOf(received, total) });
    } else if (message.event === 'Finished') {
      report?.({ state: 'ready', version: update.version });
    }
  });
  try {
    await invokeShell('plugin:updater|download', { handle: update.handle });
  } finally {
    void unlisten().catch(() => undefined);
  }
  held.downloadedVersion = update.version;
  logger.info('update downloaded; awaiting user restart', { version: update.version });
}

export async function promptRestartIntoUpdate(update: Update): Promise<void> {
  const pressed = await invokeShell('plugin:dialog|message', {
    message: `Version ${update.version} has been downloaded. Restart now to finish updating?`,
    title: 'Update ready',
    kind: 'info',
    buttons: [RESTART_NOW, LATER],
  });
  if (pressed !== RESTART_NOW) {
    logger.info('user postponed update restart', { version: update.version });
    return;
  }
  logger.info('user confirmed restart into update', { version: update.version });
  await invokeShell('plugin:updater|install', { handle: update.handle });
  await invokeShell('plugin:process|restart');
}

export async function autoUpdateCheck(): Promise<void> {
  if (held.autoRunning || held.downloadedVersion !== null) return;
  const now = Date.now();
  if (now - held.lastAutoCheck < AUTO_SPACING_MS) return;
  held.lastAutoCheck = now;
  held.autoRunning = true;
  try {
    const update = await check();
    if (update) {
      logger.info('update available', { version: update.version });
      await downloadUpdate(update);
      await promptRestartIntoUpdate(update);
    }
  } catch (err) {
    logger.warn('auto update check failed', { err: errText(err) });
  } finally {
    held.autoRunning = false;
  }
}

export async function runUpdateCheck(report: Report): Promise<boolean> {
  try {
    report({ state: 'checking' });
    const update = await check();
    if (!update) {
      report({ state: 'uptodate' });
      return false;
    }
    report({ state: 'available', version: update.version });
    await downloadUpdate(update, report);
    await promptRestartIntoUpdate(update);
    return true;
  } catch (err) {
    logger.warn('update check failed', { err: errText(err) });
    report({ state: 'error', message: errText(err) });
    return false;
  }
}
