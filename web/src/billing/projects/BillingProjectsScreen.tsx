import { useTranslation } from 'react-i18next';
import { FolderIcon } from '../../components/icons';
import { type BillingMember, type Project, utcDay } from '../billingApi';
import { screenFailure } from '../failureText';
import { centsToText } from '../money';
import { CardHead, ScreenAlert, ScreenHead } from '../ScreenHead';
import { useBillingLoad } from '../useBillingLoad';
import { useBusinessScoped } from '../useBusinessScoped';
import { ProjectDialog } from './ProjectDialog';
import { UserText } from '../../components/UserText';
import { ActionsHeader } from '../../components/ActionsHeader';

type Props = { businessId: string; businessName: string };
type Lists = { projects: Project[]; currency: string; members: BillingMember[] };

const DEFAULT_CURRENCY = 'UZS';

// The workspace's projects: rate, access and status, with a dialog to add or edit one.
export default function BillingProjectsScreen({ businessId, businessName }: Props) {
  const { t } = useTranslation('tasks');
  const [dialog, setDialog] = useBusinessScoped<{ project: Project | null }>(businessId);
  const { data, loading, failure, reload } = useBillingLoad<Lists>(businessId, async (api) => {
    const [projects, settings, members] = await Promise.all([
      api.projects(),
      api.settings(),
      api.members(utcDay()),
    ]);
    return { projects, currency: settings.currency, members };
  });
  const projects = data?.projects ?? [];
  const currency = data?.currency || DEFAULT_CURRENCY;
  const active = projects.filter((p) => !p.archived).length;

  return (
    <div className="vm-adminboard vm-billing">
      <ScreenHead
        title={t('admin.projects.title')}
        sub={`${businessName} · ${t('admin.projects.summary', { count: active, projects: active })}`}
        action={
          <button type="button" className="vemto-btn vemto-btn--primary" onClick={() => setDialog({ project: null })}>
            {t('admin.projects.newProject')}
          </button>
        }
      />
      <ScreenAlert text={failure ? screenFailure(failure, t) : null} />
      <div className="vemto-card vm-adminboard__table">
        <CardHead icon={<FolderIcon />} title={t('admin.projects.projectsCard')} />
        {loading && !data ? (
          <p className="muted vm-billing__empty">{t('loading')}</p>
        ) : projects.length === 0 ? (
          <p className="muted vm-billing__empty">{t('admin.projects.noProjects')}</p>
        ) : (
          <ProjectTable projects={projects} currency={currency} onEdit={(project) => setDialog({ project })} />
        )}
      </div>
      {dialog ? (
        <ProjectDialog
          businessId={businessId}
          project={dialog.project}
          currency={currency}
          members={data?.members ?? []}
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

function ProjectTable(p: { projects: Project[]; currency: string; onEdit: (project: Project) => void }) {
  const { t } = useTranslation('tasks');
  return (
    <table className="vm-tbl">
      <thead>
        <tr>
          <th>{t('admin.projects.col.name')}</th>
          <th className="r">{t('admin.projects.col.rate')}</th>
          <th>{t('admin.projects.col.access')}</th>
          <th>{t('admin.projects.col.status')}</th>
          <ActionsHeader />
        </tr>
      </thead>
      <tbody>
        {p.projects.map((project, index) => (
          <tr key={project.id ?? `#${index}`}>
            <td className="vm-billing__name">
              <UserText lines={2}>{project.name}</UserText>
            </td>
            <td className="r num">
              {project.rate_cents === null || project.rate_cents === undefined ? (
                '—'
              ) : (
                <>
                  <div>{`${centsToText(project.rate_cents)} ${p.currency}`}</div>
                  {project.rate_overrides_members ? null : (
                    <div className="muted vm-billing__second">{t('admin.projects.rateFallback')}</div>
                  )}
                </>
              )}
            </td>
            <td className="muted">
              {project.restricted
                ? t('admin.projects.accessCount', { count: (project.member_ids ?? []).length })
                : t('admin.projects.accessAll')}
            </td>
            <td>
              {project.archived ? (
                <span className="pill">{t('admin.projects.archived')}</span>
              ) : (
                <span className="pill pill-success">{t('admin.projects.active')}</span>
              )}
            </td>
            <td className="r">
              <button
                type="button"
                className="vm-adminboard__view"
                aria-label={t('rowAction.edit', { what: project.name })}
                onClick={() => p.onEdit(project)}
              >
                {t('edit')}
              </button>
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
