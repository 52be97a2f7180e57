import { useTranslation } from 'react-i18next';
import { ListCheckIcon } from '../../components/icons';
import { type BillingMember, type BillingTask, type Project, localDay } from '../billingApi';
import { screenFailure } from '../failureText';
import { CardHead, ScreenAlert, ScreenHead } from '../ScreenHead';
import { useBillingLoad } from '../useBillingLoad';
import { useBusinessScoped } from '../useBusinessScoped';
import { BillingTaskDetail } from './BillingTaskDetail';
import { BillingTaskDialog } from './BillingTaskDialog';
import { INITIAL_FILTERS, type TaskFilters, idChoice, taskShown } from './filters';
import { formatLogged } from './format';
import { UserText } from '../../components/UserText';
import { ActionsHeader } from '../../components/ActionsHeader';

type Props = { businessId: string; businessName: string };
type Lists = { tasks: BillingTask[]; projects: Project[]; members: BillingMember[] };

// The workspace's tasks with filters, a dialog to create or edit one, and each task's detail.
export default function BillingTasksScreen({ businessId, businessName }: Props) {
  const { t } = useTranslation('tasks');
  const [heldFilters, setFilters] = useBusinessScoped<TaskFilters>(businessId);
  const filters = heldFilters ?? INITIAL_FILTERS;
  const [dialog, setDialog] = useBusinessScoped<{ task: BillingTask | null }>(businessId);
  const [shown, setShown] = useBusinessScoped<BillingTask>(businessId);
  const { data, loading, failure, reload } = useBillingLoad<Lists>(businessId, async (api) => {
    const [tasks, projects, members] = await Promise.all([api.tasks(), api.projects(), api.members(localDay())]);
    return { tasks, projects, members };
  });
  const tasks = data?.tasks ?? [];
  const members = data?.members ?? [];

  if (shown) {
    return (
      <BillingTaskDetail
        businessId={businessId}
        task={shown}
        members={members}
        onBack={() => {
          setShown(null);
          reload();
        }}
      />
    );
  }

  const visible = tasks.filter((task) => taskShown(task, filters));
  const openCount = tasks.filter((task) => task.status === 'open').length;
  return (
    <div className="vm-adminboard vm-billing">
      <ScreenHead
        title={t('admin.tasks.title')}
        sub={`${businessName} · ${t('admin.tasks.openCount', { count: openCount })}`}
        action={
          // A new task starts on the first open project with the owner: both come with the lists.
          <button
            type="button"
            className="vemto-btn vemto-btn--primary"
            disabled={!data}
            onClick={() => setDialog({ task: null })}
          >
            {t('admin.tasks.new')}
          </button>
        }
      />
      <ScreenAlert text={failure ? screenFailure(failure, t) : null} />
      <div className="vemto-card vm-adminboard__table">
        <div className="vm-billing__filterhead">
          <CardHead icon={<ListCheckIcon />} title={t('admin.tasks.title')} />
          <FilterBar filters={filters} projects={data?.projects ?? []} members={members} onChange={setFilters} />
        </div>
        {loading && !data ? (
          <p className="muted vm-billing__empty">{t('loading')}</p>
        ) : visible.length === 0 ? (
          <p className="muted vm-billing__empty">{t('admin.tasks.empty')}</p>
        ) : (
          <TaskTable
            tasks={visible}
            onView={setShown}
            onEdit={(task) => setDialog({ task })}
          />
        )}
      </div>
      {dialog ? (
        <BillingTaskDialog
          businessId={businessId}
          task={dialog.task}
          projects={data?.projects ?? []}
          members={members}
          onClose={() => setDialog(null)}
          onSaved={() => {
            setDialog(null);
            reload();
          }}
        />
      ) : null}
    </div>
  );
}

function FilterBar(p: {
  filters: TaskFilters;
  projects: Project[];
  members: BillingMember[];
  onChange: (f: TaskFilters) => void;
}) {
  const { t } = useTranslation('tasks');
  const set = (patch: Partial<TaskFilters>) => p.onChange({ ...p.filters, ...patch });
  return (
    <div className="vm-task-filters">
      <span className="vemto-input">
        <select aria-label={t('col.project')} value={p.filters.project} onChange={(e) => set({ project: e.target.value })}>
          <option value="all">{t('admin.tasks.allProjects')}</option>
          <option value="none">{t('noProject')}</option>
          {p.projects.map((project) => (
            <option key={project.id} value={idChoice(project.id ?? '')}>
              {project.name}
            </option>
          ))}
        </select>
      </span>
      <span className="vemto-input">
        <select
          aria-label={t('admin.tasks.assignee')}
          value={p.filters.assignee}
          onChange={(e) => set({ assignee: e.target.value })}
        >
          <option value="all">{t('admin.tasks.everyone')}</option>
          <option value="none">{t('admin.tasks.unassigned')}</option>
          {p.members.map((m) => (
            <option key={m.id} value={idChoice(m.id)}>
              {m.name}
            </option>
          ))}
        </select>
      </span>
      <span className="vemto-input">
        <select
          aria-label={t('admin.tasks.status')}
          value={p.filters.status}
          onChange={(e) => set({ status: e.target.value as TaskFilters['status'] })}
        >
          <option value="open">{t('admin.tasks.filter.open')}</option>
          <option value="done">{t('admin.tasks.filter.done')}</option>
          <option value="all">{t('admin.tasks.filter.all')}</option>
        </select>
      </span>
    </div>
  );
}

function TaskTable(p: { tasks: BillingTask[]; onView: (t: BillingTask) => void; onEdit: (t: BillingTask) => void }) {
  const { t } = useTranslation('tasks');
  return (
    <table className="vm-tbl">
      <thead>
        <tr>
          <th>{t('col.task')}</th>
          <th>{t('col.project')}</th>
          <th>{t('admin.tasks.assignee')}</th>
          <th className="r">{t('col.logged')}</th>
          <th>{t('admin.tasks.status')}</th>
          <ActionsHeader />
        </tr>
      </thead>
      <tbody>
        {p.tasks.map((task) => (
          <tr key={task.id}>
            <td className="vm-billing__name">
              <UserText lines={2}>{task.title}</UserText>
            </td>
            <td>
              {task.project_id ? <UserText lines={2}>{task.project_name}</UserText> : <span className="muted">{t('noProject')}</span>}
            </td>
            <td>
              {task.assignee_id ? <UserText lines={2}>{task.assignee_name}</UserText> : <span className="muted">{t('admin.tasks.unassigned')}</span>}
            </td>
            <td className="r num">{formatLogged(task.logged_s)}</td>
            <td>
              <StatusPill status={task.status} />
            </td>
            <td className="r">
              <span className="vm-adminboard__actions">
                <button
                  type="button"
                  className="vm-adminboard__view"
                  aria-label={t('rowAction.view', { what: task.title })}
                  onClick={() => p.onView(task)}
                >
                  {t('admin.tasks.view')}
                </button>
                <button
                  type="button"
                  className="vm-adminboard__view"
                  aria-label={t('rowAction.edit', { what: task.title })}
                  onClick={() => p.onEdit(task)}
                >
                  {t('edit')}
                </button>
              </span>
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export function StatusPill({ status }: { status: string }) {
  const { t } = useTranslation('tasks');
  return status === 'done' ? (
    <span className="pill pill-success">{t('admin.tasks.status_done')}</span>
  ) : (
    <span className="pill">{t('admin.tasks.status_open')}</span>
  );
}
