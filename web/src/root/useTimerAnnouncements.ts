import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { announce } from '../components/LiveRegion';

// A task timer that starts or stops moves no focus of its own: the live region says it.
export function useTimerAnnouncements(timer: { taskId: string; title: string } | null) {
  const { t } = useTranslation();
  const was = useRef(timer);
  useEffect(() => {
    const before = was.current;
    was.current = timer;
    if (before?.taskId === timer?.taskId) return;
    if (timer) announce(t('announce.timerRunning', { task: timer.title }));
    else if (before) announce(t('announce.timerStopped', { task: before.title }));
  }, [timer, t]);
}
