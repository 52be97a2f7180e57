import { invokeCommand } from '../bridge/invoke';
import { readPageMemory } from '../bridge/pageMemory';
import type { Settings, SessionView } from '../bridge/records';
import { appVersion } from '../bridge/window';

// The process's answers the root waits for before its first screen, and those of them that have
// already come (a first render can start from them rather than from the loading view).
export type FirstAnswers = {
  session: Promise<SessionView | null>;
  settings: Promise<Settings>;
  version: Promise<string>;
  // Settles once what an earlier page of this run kept is read (an empty memory when it fails).
  memory: Promise<void>;
  arrived: { session?: SessionView | null; settings?: Settings; memory?: true };
};

let asked: FirstAnswers | null = null;

function ask(): FirstAnswers {
  const answers: FirstAnswers = {
    session: invokeCommand('current_session'),
    settings: invokeCommand('get_settings'),
    version: appVersion(),
    memory: readPageMemory(),
    arrived: {},
  };
  // Failures are handled where the answers are taken; until then they are not unhandled.
  answers.session.then((value) => (answers.arrived.session = value)).catch(() => undefined);
  answers.settings.then((value) => (answers.arrived.settings = value)).catch(() => undefined);
  void answers.memory.then(() => (answers.arrived.memory = true));
  return answers;
}

// Asks as the page's script starts, so that the answers travel while the rest of the script is
// evaluated instead of after the loading view has painted (a window shown again builds its page
// from nothing).
export function askFirstAnswers(): void {
  asked ??= ask();
}

// The answers asked for at start, once; any later call (a root mounted again) asks afresh.
export function takeFirstAnswers(): FirstAnswers {
  const taken = asked ?? ask();
  asked = null;
  return taken;
}
