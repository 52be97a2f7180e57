import { invokeCommand } from '../../bridge/invoke';
import type { WorkspaceTeamMember } from '../../bridge/records';
import { isCandidate } from './teamRules';

// The people of a business who may belong to a team.
export async function loadTeamMembers(businessId: string): Promise<WorkspaceTeamMember[]> {
  const members = await invokeCommand('admin_team_members', { businessId });
  return (Array.isArray(members) ? members : []).filter(isCandidate);
}
