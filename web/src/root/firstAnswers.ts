import { invokeCommand } from '../bridge/invoke';
import type { Settings, SessionView } from '../bridge/records';
import { appVersion } from '../bridge/window';

// The process's answers the root waits for before its first screen.
export type FirstAnswers = {
  session: Promise<SessionView | null>;
  settings: Promise<Settings>;
  version: Promise<string>;
};

let asked: FirstAnswers | null = null;

function ask(): FirstAnswers {
  const answers = {
    session: invokeCommand('current_session'),
    settings: invokeCommand('get_settings'),
    version: appVersion(),
  };
  // Their failures are handled where they are taken; until then they are not unhandled.
  answers.session.catch(() => undefined);
  answers.settings.catch(() => undefined);
  return answers;
}

// Asks as the page's script starts, so that the answers travel while the loading view renders
// and paints instead of after it (a window shown again builds its page from nothing).
export function askFirstAnswers(): void {
  asked ??= ask();
}

// The answers asked for at start, once; any later call (a root mounted again) asks afresh.
export function takeFirstAnswers(): FirstAnswers {
  const taken = asked ?? ask();
  asked = null;
  return taken;
}
