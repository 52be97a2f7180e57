import { useId } from 'react';
import { useTranslation } from 'react-i18next';
import { ElapsedClock } from './ElapsedClock';
import { ClockIcon } from '../../components/icons';
import { shownText } from '../../format/isolate';

type Props = { timer: { title: string; startedAt: number }; onOpen?: () => void };

// The running task in the title bar; with an open action its name is a button that leads to
// Tasks. The clock stays outside the button (it describes it): a name that changed every second
// would be read again every second.
export function HeaderTaskTimer({ timer, onOpen }: Props) {
  const { t } = useTranslation();
  const clockId = useId();
  const clock = <ElapsedClock startedAt={timer.startedAt} id={clockId} className="header-task-timer__elapsed" />;
  const name = <bdi className="header-task-timer__name">{shownText(timer.title)}</bdi>;
  if (!onOpen) {
    return (
      <span className="header-task-timer" title={shownText(timer.title)}>
        <ClockIcon />
        {name}
        {clock}
      </span>
    );
  }
  const label = t('tasks:timer.openRunningTask', { task: timer.title });
  return (
    <span className="header-task-timer header-task-timer--open" title={label}>
      <button
        type="button"
        className="header-task-timer__open"
        aria-label={label}
        aria-describedby={clockId}
        onMouseDown={(e) => e.stopPropagation()}
        onClick={onOpen}
      >
        <ClockIcon />
        {name}
      </button>
      {clock}
    </span>
  );
}
