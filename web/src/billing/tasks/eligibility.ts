import type { BillingMember, BillingTask, Project } from '../billingApi';

export const hasProject = (task: Pick<BillingTask, 'project_id'>) => !!task.project_id;

// The projects a task may be put on: the open ones, and the task's own even when archived.
export function offeredProjects(projects: Project[], task: BillingTask | null): Project[] {
  return projects.filter((p) => !p.archived || (task?.project_id && p.id === task.project_id));
}

export function ownerOf(members: BillingMember[]): BillingMember | undefined {
  return members.find((m) => m.role === 'owner');
}

// Whether a member may be assigned under a project (none chosen: anyone).
export function mayWorkOn(member: BillingMember, project: Project | undefined): boolean {
  if (!project || !project.restricted || member.role === 'owner') return true;
  return (project.member_ids ?? []).includes(member.id);
}

// The assignee choice: eligible members, plus the task's saved assignee, in the members' order.
export function assigneeChoices(members: BillingMember[], project: Project | undefined, task: BillingTask | null) {
  return members.filter((m) => mayWorkOn(m, project) || m.id === task?.assignee_id);
}

// The assignee after a change of project: kept unless the new project shuts them out.
export function assigneeAfterProjectChange(
  assigneeId: string,
  members: BillingMember[],
  project: Project | undefined,
  task: BillingTask | null,
): string {
  if (!assigneeId || !project?.restricted) return assigneeId;
  if (assigneeId === task?.assignee_id) return assigneeId;
  const member = members.find((m) => m.id === assigneeId);
  return member && mayWorkOn(member, project) ? assigneeId : '';
}
