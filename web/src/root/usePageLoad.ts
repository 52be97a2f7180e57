import { useEffect, useState } from 'react';
import type { SessionView } from '../bridge/records';
import { takeFirstAnswers } from './firstAnswers';
import { useSettingsStore } from './useSettingsStore';

// The session, the settings, the version and what an earlier page kept, as the process answers
// them at start; `loaded` once the first screen can be chosen.
export function usePageLoad() {
  // Taken once: answers that came while the script was evaluated make the first render the screen.
  const [first] = useState(takeFirstAnswers);
  const [session, setSession] = useState<SessionView | null | undefined>(first.arrived.session);
  const { settings, setSettings, updateSettings } = useSettingsStore(first.arrived.settings ?? null);
  const [version, setVersion] = useState('');
  const [memoryRead, setMemoryRead] = useState(first.arrived.memory === true);

  useEffect(() => {
    first.session.then((answer) => setSession(answer ?? null)).catch(() => setSession(null));
    first.settings.then(setSettings).catch(() => undefined);
    void first.version.then(setVersion);
    void first.memory.then(() => setMemoryRead(true));
  }, [first, setSettings]);

  const loaded = session !== undefined && settings !== null && memoryRead;
  return { session, setSession, settings, setSettings, updateSettings, version, loaded };
}
