import { useTranslation } from 'react-i18next';
import type { StoredTimer, WorkTask } from '../records';
import { ElapsedClock } from '../timer/ElapsedClock';
import { ClockIcon, PlayIcon, StopIcon } from '../../components/icons';
import { taskLabel } from './durations';
import { isolateText, shownText } from '../../format/isolate';

type Props = {
  timer: StoredTimer | null;
  mine: WorkTask[];
  others: WorkTask[];
  chosen: string;
  onChoose: (id: string) => void;
  checking: boolean;
  onStart: () => void;
  onStop: () => void;
};

// The running task with its clock and Stop, or the task choice and Start.
export function TimerCard(p: Props) {
  const { t } = useTranslation('tasks');
  if (p.timer) {
    const sub = [p.timer.project && isolateText(p.timer.project), t('timer.idleNote')].filter((part) => part).join(' · ');
    return (
      <div className="card vm-timer is-running">
        <span className="vm-timer__ic">
          <ClockIcon width={20} height={20} />
        </span>
        <div className="vm-timer__title">
          <bdi>{shownText(p.timer.title)}</bdi>
          <div className="vm-task-sub">{sub}</div>
        </div>
        <ElapsedClock startedAt={p.timer.startedAt} className="vm-timer__clock" />
        <button
          type="button"
          className="vemto-btn vemto-btn--primary"
          data-focus-key={`stop:${p.timer.taskId}`}
          data-focus-replaces={`start:${p.timer.taskId} start`}
          onClick={p.onStop}
        >
          <StopIcon />
          {t('timer.stop')}
        </button>
      </div>
    );
  }
  return (
    <div className="card vm-timer">
      <span className="vm-timer__ic">
        <ClockIcon width={20} height={20} />
      </span>
      <select
        className="input vm-timer__title"
        aria-label={t('timer.pick')}
        value={p.chosen}
        onChange={(e) => p.onChoose(e.target.value)}
      >
        <option value="">{t('timer.pick')}</option>
        {[...p.mine, ...p.others].map((task) => (
          <option key={task.id} value={task.id}>
            {taskLabel(task)}
          </option>
        ))}
      </select>
      <button
        type="button"
        className="vemto-btn vemto-btn--primary"
        disabled={!p.chosen || p.checking}
        data-focus-key="start"
        onClick={p.onStart}
      >
        <PlayIcon />
        {t('timer.start')}
      </button>
    </div>
  );
}
