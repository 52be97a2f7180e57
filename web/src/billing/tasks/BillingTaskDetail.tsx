import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { CameraIcon, ChevronRightIcon, ClockIcon, KeyboardIcon, ListCheckIcon } from '../../components/icons';
import { ScreenshotReport } from '../../components/screenshots';
import { StatTile } from '../../components/StatTile';
import { type BillingMember, type BillingTask, type TaskDetail, billingApi } from '../billingApi';
import { screenFailure } from '../failureText';
import { CardHead, ScreenAlert } from '../ScreenHead';
import { TaskEntries } from './TaskEntries';
import { formatLogged, formatShare } from './format';
import { UserText } from '../../components/UserText';
import { isolateText } from '../../format/isolate';

type Props = { businessId: string; task: BillingTask; members: BillingMember[]; onBack: () => void };

type Loaded = { key: string; detail: TaskDetail | null; failure: unknown };

// One task: who logged time on it, their typing share and screenshots, and every time entry.
export function BillingTaskDetail({ businessId, task: listed, members, onBack }: Props) {
  const { t } = useTranslation('tasks');
  const key = `${businessId}\n${listed.id}`;
  const [loaded, setLoaded] = useState<Loaded | null>(null);

  useEffect(() => {
    let current = true;
    billingApi(businessId)
      .taskDetail(listed.id)
      .then((answer) => current && setLoaded({ key, detail: normalised(answer), failure: null }))
      .catch((failure: unknown) => current && setLoaded({ key, detail: null, failure }));
    return () => {
      current = false;
    };
  }, [businessId, listed.id, key]);

  const mine = loaded?.key === key ? loaded : null;
  const detail = mine?.detail ?? null;
  const task = detail?.task ?? listed;
  const assignee = task.assignee_id
    ? task.assignee_name || members.find((m) => m.id === task.assignee_id)?.name || ''
    : t('admin.tasks.unassigned');
  const facts = [task.project_id ? task.project_name : t('noProject'), assignee, statusText(task.status, t)];

  return (
    <div className="vm-adminboard vm-billing">
      <button type="button" className="vm-empdetail__back" onClick={onBack}>
        <ChevronRightIcon className="vm-billing__backicon" width={16} height={16} />
        {t('admin.detail.back')}
      </button>
      <div>
        <h2 className="vm-adminboard__title">
          <UserText lines={2}>{task.title}</UserText>
        </h2>
        <div className="muted vm-billing__facts user-text">
          {facts.filter(Boolean).map(isolateText).join(' · ')}
        </div>
      </div>
      <ScreenAlert text={mine?.failure ? screenFailure(mine.failure, t) : null} />
      {!mine ? <p className="muted">{t('loading')}</p> : null}
      {detail ? <DetailBody detail={detail} /> : null}
    </div>
  );
}

function DetailBody({ detail }: { detail: TaskDetail }) {
  const { t } = useTranslation('tasks');
  const sum = (pick: (s: TaskDetail['stats'][number]) => number) =>
    detail.stats.reduce((total, s) => total + (Number(pick(s)) || 0), 0);
  return (
    <>
      <div className="grid vm-statgrid">
        <StatTile
          focal
          icon={<ClockIcon />}
          label={t('admin.detail.logged')}
          value={formatLogged(sum((s) => s.seconds))}
          sub={t('admin.detail.peopleCount', { count: detail.stats.length })}
        />
        <StatTile
          icon={<KeyboardIcon />}
          label={t('admin.detail.typing')}
          value={formatShare(sum((s) => s.keystrokes), sum((s) => s.keystrokes_day))}
          sub={t('admin.detail.typingHint')}
        />
        <StatTile
          icon={<CameraIcon />}
          label={t('admin.detail.shots')}
          value={String(detail.shot_total)}
          sub={t('admin.detail.shotsHint')}
        />
        <StatTile
          icon={<ListCheckIcon />}
          label={t('admin.detail.entries')}
          value={String(detail.entries.length)}
          sub={t('admin.detail.entriesHint')}
        />
      </div>
      <div className="vemto-card vm-adminboard__table">
        <CardHead title={t('admin.detail.byMember')} />
        {detail.stats.length === 0 ? (
          <p className="muted vm-billing__empty">{t('admin.detail.noEntries')}</p>
        ) : (
          <table className="vm-tbl">
            <thead>
              <tr>
                <th>{t('admin.detail.col.member')}</th>
                <th className="r">{t('col.logged')}</th>
                <th className="r">{t('admin.detail.col.typing')}</th>
                <th className="r">{t('admin.detail.col.shots')}</th>
              </tr>
            </thead>
            <tbody>
              {detail.stats.map((s, i) => (
                <tr key={`${s.user_id}#${i}`}>
                  <td className="vm-billing__name">{s.user_name}</td>
                  <td className="r num">{formatLogged(s.seconds)}</td>
                  <td className="r num">
                    <div>{formatShare(s.keystrokes, s.keystrokes_day)}</div>
                    <div className="muted vm-billing__second">{t('admin.detail.keystrokes', { count: s.keystrokes, n: s.keystrokes })}</div>
                  </td>
                  <td className="r num">{s.shots}</td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </div>
      <TaskEntries entries={detail.entries} />
      {detail.screenshots.length > 0 ? (
        <ScreenshotReport screenshots={detail.screenshots} hasMore={false} loadingMore={false} onLoadMore={noMore} />
      ) : null}
    </>
  );
}

// The task's screenshots come in one answer: there is no further page to load.
const noMore = () => undefined;

function statusText(status: string, t: ReturnType<typeof useTranslation<'tasks'>>['t']): string {
  return status === 'done' ? t('tasks:admin.tasks.status_done') : t('tasks:admin.tasks.status_open');
}

// The answer with its lists present, so a short answer shows as empty rather than breaking.
function normalised(answer: TaskDetail): TaskDetail {
  const list = <T,>(value: T[] | undefined): T[] => (Array.isArray(value) ? value : []);
  return {
    task: answer?.task,
    stats: list(answer?.stats),
    shot_total: Number(answer?.shot_total) || 0,
    entries: list(answer?.entries),
    screenshots: list(answer?.screenshots),
  };
}
