import { useId } from 'react';
import { useTranslation } from 'react-i18next';
import { ElapsedClock } from './ElapsedClock';
import { ClockIcon } from '../../components/icons';
import { shownText } from '../../format/isolate';

type Props = { timer: { title: string; startedAt: number }; onOpen?: () => void };

// The running task in the title bar; with an open action a button that leads to Tasks.
export function HeaderTaskTimer({ timer, onOpen }: Props) {
  const { t } = useTranslation();
  const clockId = useId();
  const body = (
    <>
      <ClockIcon />
      <bdi className="header-task-timer__name">{shownText(timer.title)}</bdi>
      <ElapsedClock startedAt={timer.startedAt} id={clockId} className="header-task-timer__elapsed" />
    </>
  );
  if (!onOpen) {
    return (
      <span className="header-task-timer" title={shownText(timer.title)}>
        {body}
      </span>
    );
  }
  const label = t('tasks:timer.openRunningTask', { task: timer.title });
  return (
    <button
      type="button"
      className="header-task-timer"
      aria-label={label}
      title={label}
      aria-describedby={clockId}
      onMouseDown={(e) => e.stopPropagation()}
      onClick={onOpen}
    >
      {body}
    </button>
  );
}
